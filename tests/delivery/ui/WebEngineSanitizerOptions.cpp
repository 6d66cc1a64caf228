// The window tests of this program show copies with Qt WebEngine, whose own library (built
// without the sanitizers) frees some objects with a size other than they were made with;
// AddressSanitizer would stop the program there. Every other check stays on.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name AddressSanitizer looks for
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
