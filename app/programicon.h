#pragma once
// The program's window icon.
#include <QIcon>

namespace zorv {

// The icon theme's "zorv" when the theme has one (an installed program);
// otherwise the icon built into the program.
QIcon ProgramIcon();
// The icon built into the program, at the usual window and task bar sizes.
QIcon BuiltInProgramIcon();

} // namespace zorv
