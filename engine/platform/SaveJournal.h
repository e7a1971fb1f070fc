#pragma once
// The journal of a save set: the whole set in one file, written (atomically) before any file of the set
// is replaced and removed once they all are. Whoever finds a journal knows that a write was cut short
// and can finish it from there.
//
// The text holds raw bytes, so a set may carry any file, even one that is not text:
//   save journal 1\n
//   file NAME LENGTH\n BYTES \n      (once per file, in writing order)
//   end\n
// NAME is a plain file name, neither the journal's nor a temporary file's (".tmp"): the journal names
// files of its own folder only.

#include <optional>
#include <string>

#include "engine/platform/SaveSet.h"

namespace eng {

class SaveJournal {
  public:
    static constexpr const char* kFileName = "saveset.journal";

    // The name of `path` within `folder`; nullopt unless it lies directly in it with a name a journal
    // can hold.
    static std::optional<std::string> nameIn(const std::string& folder, const std::string& path);

    // The journal of `set`, whose files all lie directly in `folder` (see nameIn).
    static std::string encode(const SaveSet& set, const std::string& folder);
    // The set a journal holds, its files placed in `folder`; nullopt for any text encode() did not make.
    static std::optional<SaveSet> decode(const std::string& text, const std::string& folder);
};

}  // namespace eng
