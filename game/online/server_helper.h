#pragma once
// ServerHelper: the game server client. "CHK_TIME" asks for the server time
// (start-up and every return to the foreground); "INSERT_USER" uploads the
// player's progress (a game starts, the app goes to the background).
#include "engine/core/ref.h"

class ServerHelper : public eng::Ref {
public:
    // Created on first use and never released.
    static ServerHelper* getInstance();

    void GetCurrentServerTime();
    // Sends nothing while the server has not been reached.
    void InsertUserData();

private:
    ServerHelper() = default;
};
