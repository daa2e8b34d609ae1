#include "datafile/datafile.h"

#include <stdexcept>

namespace datafile {
void Save(const std::string&) { throw std::logic_error("not built yet"); }
std::optional<Fields> ReadBack() { return std::nullopt; }
void OpenWithShell() {}
}  // namespace datafile
