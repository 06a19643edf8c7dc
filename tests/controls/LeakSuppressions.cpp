// Fontconfig keeps a process-wide cache that it never frees; Qt's font
// database fills it on first use. Only that library's allocations are left
// out of the leak check of this test program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
