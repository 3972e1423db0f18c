// drev-vm-parport PATH [hold]: claims the parallel port through ppdev as a
// second program would and prints what its lines read: "data 0xFF status
// 0xD8". The data lines are read back in forward mode, so they show what
// the last program left on them. With "hold", keeps the port claimed until
// killed.
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool hold = argc == 3 && std::strcmp(argv[2], "hold") == 0;
    if (argc != 2 && !hold) {
        std::fprintf(stderr, "usage: drev-vm-parport /dev/parportN [hold]\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR);
    if (fd < 0 || ioctl(fd, PPCLAIM) < 0) {
        std::fprintf(stderr, "drev-vm-parport: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    int forward = 0;
    unsigned char data = 0, status = 0;
    ioctl(fd, PPDATADIR, &forward);
    ioctl(fd, PPRDATA, &data);
    ioctl(fd, PPRSTATUS, &status);
    std::printf("data 0x%02X status 0x%02X\n", data, status);
    std::fflush(stdout);
    if (hold) pause();
    ioctl(fd, PPRELEASE);
    close(fd);
    return 0;
}
