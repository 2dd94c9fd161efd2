#pragma once

// The native control that stands for each control class of the window
// description, and the fonts and hints the window gives them.

#include "ui/FormDescription.h"

#include <windows.h>

#include <functional>
#include <string>

namespace qmel {

inline constexpr int StatusBarHeight = 19;
inline constexpr int FirstControlId = 100;

// Creates the control as a child of parent, at its described place, with
// the id FirstControlId + its index in the description. Throws on failure.
HWND createNativeControl(const ControlDescription& description, int index, HWND parent);

// "MS Sans Serif", 11-pixel characters, the default character set.
HFONT createWindowFont();
// "Lucida Console", 11-pixel characters, the East European character set.
HFONT createAboutFont();

// A tool tip for each button that has a hint, waking after 500 ms and
// hiding after 2,500 ms. Returns the tool tip window.
HWND createButtonHints(HWND window, const std::function<HWND(const std::string& name)>& control);

// The status bar's hint in TIPS (the buttons' hint window): the whole of
// panel 1's text when the panel shows it shortened, else none.
void addStatusHint(HWND tips, HWND window, HWND statusBar);

// Panel 0 spans the first 50 pixels, panel 1 the rest; both texts centred,
// shortened in their middle to fit (ui/ShortenedText.h). With TIPS, the
// status bar's hint gets the whole text when it is shortened.
void setStatusPanels(HWND statusBar);
void setStatusPanelText(HWND statusBar, int panel, const std::string& text, HWND tips = nullptr);

}  // namespace qmel
