#pragma once
// Opens one window of the program right after the start, as its command
// would: for pictures of the windows taken without a person at the screen
// (scripts/screenshots). The window is named by its form name in the
// environment variable VEXA_OPEN_WINDOW; unset, nothing happens.

#include <QString>

namespace vexa::app {

class MainWindow;

inline const char* const OpenWindowVariable = "VEXA_OPEN_WINDOW";

// Schedules the command that opens the window `formName` ("TfSvod",
// "TFConfig", "TfCheckMF", ...) once the event loop runs; false when the
// name is not one it knows.
bool openWindowOnStart(MainWindow& window, const QString& formName);

} // namespace vexa::app
