#pragma once
// A fresh engine context with a fresh store file, the scripted test host, a
// fixed clock and a seeded random source for every test; log lines and message
// boxes are captured.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/clock.h"
#include "engine/services/context.h"
#include "engine/services/log.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"
#include "game/common/kestu_common.h"
#include "game/common/random_source.h"
#include "game/persistence/data_interface.h"
#include "host/test_host.h"
#include "tests/persistence/all_records.h"

inline std::string MakeTempDir(const char* name) {
    std::string pattern = std::string(ZD_BINARY_DIR) + "/" + name + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* dir = mkdtemp(buf.data());
    return dir ? dir : "";
}

class StoreTest : public ::testing::Test {
protected:
    static constexpr int64_t kNow = 1700000000;

    void SetUp() override {
        if (!engine_) engine_ = std::make_unique<eng::Context>();  // again after a TearDown
        dir_ = MakeTempDir("persistence");
        ASSERT_FALSE(dir_.empty());
        ASSERT_TRUE(store().open(dir_ + "/settings.db"));
        host::install(&host_);
        eng::Clock::set(kNow);
        KestuCommon::getInstance()->SetRandomSeed(7);
        eng::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }

    void TearDown() override {
        // The scene first, the store closed last: the game's host is still there.
        engine_.reset();
        KestuCommon::getInstance()->SetRandomSource(nullptr);
        host::install(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static eng::SettingsStore& store() { return eng::SettingsStore::instance(); }

    // Puts a record's JSON text in the store as the game would have written it.
    void StoreText(const std::string& key, const std::string& json) {
        store().setString(key, *host_.Encode_data(json));
        store().flush();
    }

    std::string StoredText(const std::string& key) { return GameData::getInstance()->GetDataStr(key); }

    eng::RefPtr<Dictionary> StoredDic(const std::string& key) { return DictionaryFromJson(StoredText(key)); }

    std::vector<std::string> ErrorBoxes() const {
        std::vector<std::string> texts;
        for (const auto& box : eng::shownMessageBoxes()) {
            if (box.title == "Error") texts.push_back(box.message);
        }
        return texts;
    }

    bool Logged(const std::string& fragment) const {
        for (const auto& line : logs_) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    // Made with the fixture, so the members of a derived one are already its.
    std::unique_ptr<eng::Context> engine_ = std::make_unique<eng::Context>();
    host::TestHost host_;
    std::string dir_;
    std::vector<std::string> logs_;
};
