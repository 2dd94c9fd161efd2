#pragma once

// What a screen reader calls the controls whose caption says nothing (or
// that have none): each is named after the frame it sits in or what it
// holds. Buttons and group boxes speak their captions; the window its title.

#include <array>

namespace qmel {

struct AccessibleName {
    const char* control;
    const char* name;
};

// The status bar has none: its role says what it is.
inline constexpr std::array<AccessibleName, 7> AccessibleNames{{
    {"Edit1", "File name"},
    {"Memo1", "DBoyPath"},
    {"Memo2", "GameboyRoms"},
    {"DriveComboBox1", "Drive"},
    {"DirectoryListBox1", "Directories"},
    {"FileListBox1", "Files"},
    {"Image1", "QMel logo"},
}};

// The About picture is described, as it shows no text a reader could take.
inline constexpr const char* AboutPictureDescription =
    "The name QMEL in bold pink capitals, rising from lower left to upper right across a white square";

}  // namespace qmel
