/*
 * Loads a data file from the tool's directory into a zero-filled buffer sized by its fill rule,
 * and words why a load failed.
 */
#include "transfer/data_file.h"

namespace updtool {

LoadedFile LoadDataFile(Files& files, const Text& name, const FillRule& rule,
                        const std::function<void()>& afterOpen) {
  LoadedFile loaded;
  const Text path = files.ToolDirectory() + u"\\" + name;
  // Only a path of another kind is refused before opening; a missing path still reaches
  // OpenForRead, and a null there leaves kEmpty.
  if (files.KindOf(path) == PathKind::kOther) {
    loaded.outcome = LoadedFile::Outcome::kNotAFile;
    return loaded;
  }
  auto file = files.OpenForRead(path);
  if (file == nullptr) return loaded;
  if (afterOpen) afterOpen();
  const std::int64_t length = file->Length();
  // A zero or negative length leaves the outcome kEmpty.
  if (length <= 0) return loaded;
  // Judged before the fill is added, so that no length can overflow it.
  if (length > rule.maxFilled) {
    loaded.outcome = LoadedFile::Outcome::kTooLarge;
    return loaded;
  }
  // Colour data example: 30 bytes get 2 bytes of fill, giving 32.
  const std::int64_t filled = length + rule.padding(length);
  if (filled > rule.maxFilled) {
    loaded.outcome = LoadedFile::Outcome::kTooLarge;
    return loaded;
  }
  loaded.data.assign(static_cast<std::size_t>(filled), 0);
  // Only the file's own bytes are read; the fill past them stays zero from the assign.
  if (!file->Read({loaded.data.data(), static_cast<std::size_t>(length)})) {
    loaded.data.clear();
    return loaded;
  }
  loaded.fileLength = static_cast<std::size_t>(length);
  loaded.outcome = LoadedFile::Outcome::kLoaded;
  return loaded;
}

Text LoadFailureText(const Text& name, LoadedFile::Outcome outcome) {
  switch (outcome) {
    case LoadedFile::Outcome::kTooLarge:
      return name + u" File Too Large";
    case LoadedFile::Outcome::kNotAFile:
      return name + u" is not a file";
    case LoadedFile::Outcome::kLoaded:
    case LoadedFile::Outcome::kEmpty:
      break;
  }
  // kEmpty, and kLoaded if it is ever passed, get the not-opened text.
  return name + u" File Not Opend";
}

}  // namespace updtool
