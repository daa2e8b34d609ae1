// SPDX-License-Identifier: MIT
// A drop from another program: its text is asked for once, and not at all by a box that
// could not take it.
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <utility>

#include "support/dec_symbol_guard.h"
#include "window_fixture.h"

namespace {

// Drop data from another program that counts how often its text is asked for: each time,
// the drag source would be asked again (and, hung, would hold the window again).
class CountedDropData : public QMimeData {
 public:
  explicit CountedDropData(QString text) : text_(std::move(text)) {}
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }
  mutable int asked = 0;

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (!hasFormat(type)) return {};
    ++asked;
    return text_.toUtf8();
  }

 private:
  QString text_;
};

}  // namespace

TEST_F(WindowTest, ADropAsksForItsTextOnceAndAReadOnlyBoxNotAtAll) {
  DecSymbolGuard symbol('.');
  ShowAndActivate();
  const struct {
    const char* box;
    bool read_only;
    QString dropped, holds;
    int asked;
  } cases[] = {
      {"Edit1", false, QStringLiteral("7.5"), QStringLiteral("7.5"), 1},  // the filtered entry
      {"Edit1", false, QStringLiteral("7x"), QString(), 1},               // refused by its filter
      {"Edit2", false, QStringLiteral("7x"), QStringLiteral("7x"), 1},
      {"Edit2", true, QStringLiteral("7x"), QString(), 0},
  };
  for (const auto& c : cases) {
    auto* box = Control<QLineEdit>(c.box);
    box->clear();
    box->setReadOnly(c.read_only);
    CountedDropData data(c.dropped);
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    box->setReadOnly(false);
    EXPECT_EQ(data.asked, c.asked) << c.box << " " << c.dropped.toStdString();
    EXPECT_EQ(box->text(), c.holds) << c.box << " " << c.dropped.toStdString();
    EXPECT_EQ(drop.isAccepted(), !c.holds.isEmpty()) << c.box << " " << c.dropped.toStdString();
  }
  EXPECT_EQ(beeps, 1);  // the filter's, for "7x"
}
