#pragma once

// Reads a whole file into memory, for the generators that start from a
// file of their own (a font).

#include <cstdio>
#include <vector>

namespace FileBytes {

// False when the file cannot be opened or is empty.
inline bool Read(const char* path, std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    unsigned char buffer[65536];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    std::fclose(file);
    return !bytes.empty();
}

}  // namespace FileBytes
