#pragma once
// Files that belong together, such as a game's save files: written as one, so that what a crash leaves
// is the whole set from before a write or the whole set after it, never a mix of the two.

#include <string>
#include <vector>

namespace eng {

struct SaveFile {
    std::string path;
    std::string text;
};

struct SaveSet {
    // Written in this order.
    std::vector<SaveFile> files;

    const SaveFile* find(const std::string& path) const {
        for (const SaveFile& file : files)
            if (file.path == path)
                return &file;
        return nullptr;
    }

    // `newer` on top of this set: its files replace the ones of the same path, and the files only this
    // set has stay, ahead of the newer ones. A set that is replaced before it was written so loses none
    // of its files.
    void overlay(SaveSet newer) {
        std::vector<SaveFile> merged;
        for (SaveFile& file : files)
            if (!newer.find(file.path))
                merged.push_back(std::move(file));
        for (SaveFile& file : newer.files)
            merged.push_back(std::move(file));
        files = std::move(merged);
    }
};

}  // namespace eng
