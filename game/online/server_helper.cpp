#include "game/online/server_helper.h"

ServerHelper* ServerHelper::getInstance() {
    static ServerHelper* instance = [] {
        auto* helper = new ServerHelper();
        helper->retain();  // never released
        return helper;
    }();
    return instance;
}

void ServerHelper::GetCurrentServerTime() {
    // Not built yet: the "CHK_TIME" request.
}

void ServerHelper::InsertUserData() {
    // Not built yet: the "INSERT_USER" request.
}
