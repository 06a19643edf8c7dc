// The Tamsk2D library as a module of the process. The program links against
// it at load time; attaching the library registers its serializable classes
// by name (archives opened by the program can then create them) and its
// string texts with the process's string table. Nothing in it is looked up
// by name at run time.
#pragma once

namespace Tamsk2D {

// The module name under which the library registers its string texts.
inline constexpr const char* kModuleName = "Tamsk2D";

// True while the library is attached to the process.
bool IsAttached();

} // namespace Tamsk2D
