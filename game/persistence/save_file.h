#pragma once
// The save file: every record in one readable, diffable text, the same whichever
// host encodes the store.
//
//   zombie-defence-save 1
//   H_D {"nGameCount":3,...}      one line per record, in save-all order: the key,
//   ...                           a space, the record's decoded JSON text
//   G_D {"nStage":12,...}
//   checksum 1a2b3c4d             CRC-32 of every byte above, in hex
#include <cstdint>
#include <string>

extern const char* const SAVE_FILE_FORMAT;  // "zombie-defence-save"
constexpr int SAVE_FILE_VERSION = 1;

// CRC-32 (the IEEE polynomial, as zip and PNG use).
uint32_t SaveFileChecksum(const std::string& bytes);

// The save file of the records in the store; false with the reason in *error
// when a record is missing or unreadable there.
bool ExportSaveText(std::string* text, std::string* error);

// Checks the whole text (format, version, the eleven records in order, each
// whole as a cloud bundle's must be, the checksum) and only then writes every
// record in one commit. False with the reason in *error, and the store
// untouched, when anything is wrong.
bool CheckSaveText(const std::string& text, std::string* error);
bool ImportSaveText(const std::string& text, std::string* error);
