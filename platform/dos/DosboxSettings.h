#pragma once

// QMel's own DOSBox settings file, handed to every DOSBox it starts with
// "-conf" after the user's own ("-userconf"). Plain C++, no OS calls.
//
// DOSBox's default, cycles=auto, runs real-mode code at 3,000 cycles a
// millisecond, far too slow for an emulator of a 4 MHz handheld, and QMel
// cannot know whether dboy.exe runs in real or protected mode: so the file
// asks for the fastest core and as many cycles as the machine gives. Given
// with -conf, it also keeps DOSBox from looking for a dosbox.conf in its
// working directory, the ROM folder. DOSBox 0.74 lets the -conf file's
// values win over the user's, so a core or cycles the user chose is left out.

#include <cstddef>
#include <string>

namespace qmel {

// DOSBox 0.74-3's own settings file, in its folder: ~/.dosbox on POSIX, the
// folder DOSBox under the user's local application data on Windows.
inline constexpr const char* DosboxUserSettingsFolder = ".dosbox";
inline constexpr const char* DosboxUserSettingsName = "dosbox-0.74-3.conf";

// Bytes read of the user's file at most; DOSBox's generated one is 11 KB.
inline constexpr std::size_t DosboxUserSettingsMaxBytes = 1 << 20;

// The text of QMel's settings file, given the user's DOSBox settings file
// (empty when there is none or it cannot be read). A [cpu] core or cycles
// that the user set to anything but DOSBox's generated "auto" stays theirs.
std::string dosboxSettings(const std::string& userSettings);

}  // namespace qmel
