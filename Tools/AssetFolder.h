#pragma once

// What every generator that writes into the assets folder does around its
// drawing: it takes the folder as its one argument, makes the subfolders it
// writes into, and writes each file whole or not at all. A file it cannot
// write is named on stderr and the others are still written; the program
// then fails, and with it the build step.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "DdsWriter.h"

class AssetFolder {
public:
    // Prints the usage unless `argv` holds just the folder.
    AssetFolder(const char* program, int argc, char** argv,
                std::initializer_list<const char*> subfolders)
        : program_(program) {
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s <assets folder>\n", program);
            return;
        }
        open_ = true;
        root_ = argv[1];
        mkdir(root_.c_str(), 0755);
        for (const char* folder : subfolders) mkdir(Path(folder).c_str(), 0755);
    }

    bool IsOpen() const { return open_; }
    std::string Path(const std::string& file) const { return root_ + "/" + file; }

    bool Write(const std::string& file, const std::vector<uint8_t>& bytes) const {
        if (DdsWriter::Save(Path(file), bytes)) return true;
        std::fprintf(stderr, "%s: cannot write %s\n", program_, Path(file).c_str());
        return false;
    }
    // An uncompressed 32-bit texture with its mipmaps.
    bool WriteTexture(const std::string& file, uint32_t width, uint32_t height,
                      const DdsWriter::Pixels& pixels) const {
        return Write(file,
                     DdsWriter::Build(DdsWriter::Format::Argb32, width, height, {pixels}, true));
    }

private:
    const char* program_;
    bool open_ = false;
    std::string root_;
};
