#pragma once

// Every record of a records file at once, read through the program's own
// reader: for tests, on files of a sane size.

#include <vector>

#include "RecordsFile.h"

namespace vkn::testing {

struct LoadedRecords {
  vkn::RecordsFileState state = vkn::RecordsFileState::Missing;
  std::vector<vkn::TRecordEntry> records;  // empty unless Read
};

inline LoadedRecords loadRecords(const QString& path) {
  vkn::OpenedRecords opened = vkn::RecordsFile(path).open();
  LoadedRecords loaded{opened.state, {}};
  if (opened.snapshot) {
    for (qint64 i = 0; i < opened.snapshot->count(); ++i) {
      const std::optional<vkn::TRecordEntry> record = opened.snapshot->record(i);
      if (!record) {
        return {vkn::RecordsFileState::Unreadable, {}};
      }
      loaded.records.push_back(*record);
    }
  }
  return loaded;
}

}  // namespace vkn::testing
