// Prints what the kernel answers when this program asks for the first
// parallel port's I/O ports: "granted", or the errno's name ("ENOSYS",
// "EPERM"); "no-io-ports" on machines without x86 I/O ports. Asking
// touches no port; a grant is given back at once.
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

int main() {
#if defined(__x86_64__) || defined(__i386__)
    if (ioperm(0x378, 3, 1) == 0) {
        ioperm(0x378, 3, 0);
        std::puts("granted");
        return 0;
    }
    const char* name = strerrorname_np(errno);
    std::puts(name != nullptr ? name : "unknown");
#else
    std::puts("no-io-ports");
#endif
    return 0;
}
