// liblouis's messages, caught instead of printed: while a LouisLog lives,
// what liblouis says is kept in it; at any other time it is dropped.
#pragma once

#include <string>
#include <vector>

namespace drev {

class LouisLog {
public:
    LouisLog();
    ~LouisLog();
    LouisLog(const LouisLog&) = delete;
    LouisLog& operator=(const LouisLog&) = delete;

    // The messages so far as one line, "; " between them.
    std::string Line() const;

private:
    std::vector<std::string> messages_;
};

}  // namespace drev
