#pragma once
// KestuCommon: the game's common services: record dictionary accessors,
// number and text formatting, random numbers, sound, fonts, localised text and
// the wrappers around the host activity.
#include <cstdint>
#include <functional>
#include <string>

class Dictionary;  // game/persistence/dictionary.h
class DicArray;    // game/persistence/dictionary.h

class KestuCommon {
public:
    static KestuCommon* getInstance();

    // Record dictionary accessors (results for a missing member: -1, 0.0, "",
    // false, null). Implemented beside the dictionary in kestu_common_dictionary.cpp.
    static int GetIntFromDictionary(const std::string& key, const Dictionary* dic);
    static double GetDoubleFromDictionary(const std::string& key, const Dictionary* dic);
    static std::string GetStringFromDictionary(const std::string& key, const Dictionary* dic);
    static bool GetBoolFromDictionary(const std::string& key, const Dictionary* dic);
    static DicArray* GetArrayFromDictionary(const std::string& key, const Dictionary* dic);
    static Dictionary* GetDicFromDictionary(const std::string& key, const Dictionary* dic);
    static void SetIntForDictionary(const std::string& key, int value, Dictionary* dic);
    static void SetDoubleForDictionary(const std::string& key, double value, Dictionary* dic);
    static void SetStringForDictionary(const std::string& key, const std::string& value, Dictionary* dic);
    static void SetBoolForDictionary(const std::string& key, bool value, Dictionary* dic);
    static void SetArrayForDictionary(const std::string& key, DicArray* value, Dictionary* dic);
    static void SetDicForDictionary(const std::string& key, Dictionary* value, Dictionary* dic);

    // The rest (formatting, random, sound, fonts, texts, host wrappers) follows.
};
