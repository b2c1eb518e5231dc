// What the registry says for the program that hosts the filter.
#pragma once

#include <string>

// The settings key, named after the host's executable. Empty when that name cannot be had.
std::wstring SettingsKey();

// The current user's value, or else the machine's.
bool ReadExposeGraph(const std::wstring& settingsKey);
