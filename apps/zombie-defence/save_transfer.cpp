/*
 * Moves a saved game between the settings store and a file, opening the store through a
 * GameSession that is never started. Export opens the store first, then turns it into text and
 * writes the file. Import goes the other way round: it reads and checks the text, opens the store,
 * copies it aside and then overwrites it. Each step returns on failure, so a later step can count
 * on the ones before it.
 */
#include "apps/zombie-defence/save_transfer.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "engine/core/file_utils.h"
#include "engine/services/files.h"
#include "engine/services/settings_store.h"
#include "game/persistence/save_file.h"

namespace {

int Refuse(const std::string& why) {
    std::cerr << "zombie-defence: " << why << "\n";
    return 2;
}

}  // namespace

int RunExportSave(const Options& options) {
    GameSession session(options);
    std::string error;
    if (!session.openStore(&error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 1;
    }
    std::string text;
    if (!ExportSaveText(&text, &error)) return Refuse("cannot export: " + error);
    const eng::Existing existing = options.force ? eng::Existing::kReplace : eng::Existing::kRefuse;
    if (!eng::writeRegularFile(options.exportSavePath, text, existing, &error)) {
        // The cause arrives as text alone, so this hint appears just when writeRegularFile reports
        // the exact strerror wording for EEXIST.
        if (!options.force && error == std::strerror(EEXIST)) error += " (--force replaces it)";
        return Refuse("cannot write " + options.exportSavePath + ": " + error);
    }
    std::cout << "saved game exported to " << options.exportSavePath << "\n";
    return 0;
}

int RunImportSave(const Options& options) {
    std::string text;
    std::string error;
    if (!eng::readRegularFile(options.importSavePath, &text, &error))
        return Refuse("cannot read " + options.importSavePath + ": " + error);
    // The whole file is checked before the store is even opened.
    if (!CheckSaveText(text, &error)) return Refuse(options.importSavePath + " is refused: " + error);

    GameSession session(options);
    if (!session.openStore(&error)) {
        std::cerr << "zombie-defence: " << error << "\n";
        return 1;
    }
    eng::SettingsStore& store = eng::SettingsStore::instance();
    // The copy must come before ImportSaveText changes the store, and a failed copy ends the
    // import.
    const std::string aside = eng::unusedStampedName(store.path() + ".before-import");
    if (!store.copyTo(aside)) return Refuse("cannot keep the current store aside as " + aside + "; nothing imported");
    if (!ImportSaveText(text, &error)) return Refuse(options.importSavePath + " is refused: " + error);
    std::cout << "saved game imported from " << options.importSavePath << "; the previous store is kept as " << aside
              << "\n";
    return 0;
}
