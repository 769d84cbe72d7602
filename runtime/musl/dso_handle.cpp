// The handle that __cxa_atexit files this executable's static destructors under. GCC's start
// files would define it, together with the registration of unwind tables, which a program
// without exceptions never reads. Without them .init_array is empty, the writable data starts on
// a page boundary, and each start touches one page fewer.
extern "C" {
void* __dso_handle = nullptr;
}
