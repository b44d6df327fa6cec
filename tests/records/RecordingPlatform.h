#pragma once

#include <QString>
#include <QStringList>

#include "Platform.h"

// Records every message instead of showing it; never blocks.
class RecordingPlatform final : public vkn::Platform {
 public:
  QStringList messages;

  void showMessage(QWidget*, const QString& text) override { messages << text; }
  void pause(int) override {}
  std::uint32_t tickCount() override { return 0; }
};
