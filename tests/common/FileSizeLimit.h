#pragma once

#include <sys/resource.h>

// While it lives, every write of this process past `bytes` fails with "File
// too large", as a full disk fails a write. Root ignores permissions; the
// file-size limit stops it too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
};
