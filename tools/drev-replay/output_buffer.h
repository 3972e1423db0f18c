// A stream buffer that writes to a file descriptor and remembers why a
// write failed, so the program can say so (std::cout keeps no reason).
#pragma once

#include <array>
#include <streambuf>

namespace drev::replay {

class OutputBuffer : public std::streambuf {
public:
    explicit OutputBuffer(int fd);
    ~OutputBuffer() override;

    // The errno of the first write that failed, 0 while all went out.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();  // false once a write has failed

    int fd_;
    int error_ = 0;
    std::array<char, 1 << 16> buffer_;
};

}  // namespace drev::replay
