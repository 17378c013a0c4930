/*
 * Shows the stored score lines and cut-offs in three editable rows and one cut-off field, and
 * saves them through SetLineSettings. Load fills the widgets from the store when the window opens.
 * SaveClicked collects the rows that have a value, together with the split cut-offs, and closes
 * the window only after a save. The method box positions follow kMethods, which is how a combo
 * index and a LineMethod are converted in both directions.
 */
#include "lines/line_settings_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "lines/line_settings.h"
#include "ui/guard.h"

namespace kv {
namespace {

template <class T>
T* Named(T* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

// Listed in the declaration order of LineMethod, so a combo index, an index into this array and
// int(method) all agree.
const LineMethod kMethods[] = {LineMethod::Score, LineMethod::Share, LineMethod::Count};

}  // namespace

LineSettingsWindow::LineSettingsWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Closing the window also deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("上线设置"));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("档次名称")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("设定方式")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("数值")), 0, 2);
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 1);
    nameEdits_[size_t(i)] = Named(new QLineEdit, QStringLiteral("lineNameEdit") + n);
    // Typing is capped at ten characters; ParseLines still checks the trimmed name.
    nameEdits_[size_t(i)]->setMaxLength(10);
    methodBoxes_[size_t(i)] = Named(new QComboBox, QStringLiteral("lineMethodBox") + n);
    for (LineMethod m : kMethods) methodBoxes_[size_t(i)]->addItem(MethodName(m));
    valueEdits_[size_t(i)] = Named(new QLineEdit, QStringLiteral("lineValueEdit") + n);
    valueEdits_[size_t(i)]->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    grid->addWidget(nameEdits_[size_t(i)], i + 1, 0);
    grid->addWidget(methodBoxes_[size_t(i)], i + 1, 1);
    grid->addWidget(valueEdits_[size_t(i)], i + 1, 2);
  }
  grid->addWidget(new QLabel(QStringLiteral("名次段")), 4, 0);
  cutoffsEdit_ = Named(new QLineEdit, QStringLiteral("cutoffsEdit"));
  cutoffsEdit_->setToolTip(QStringLiteral("从小到大的名次，用空格分开，如 50 100 200 500"));
  grid->addWidget(cutoffsEdit_, 4, 1, 1, 2);

  hintLabel_ =
      Named(new QLabel(QStringLiteral(
                "分数：总分达到该分数即上线（最多一位小数）；比例：有总分的学生中前百分之几"
                "（0 到 100，最多两位小数）；人数：总分前多少名。并列者一同上线，分数线要从"
                "高到低。数值空着的一档不设。\n名次段：按总分片内名次统计前若干名的人数。")),
            QStringLiteral("hintLabel"));
  hintLabel_->setWordWrap(true);

  saveButton_ = Named(new QPushButton(QStringLiteral("保　存")), QStringLiteral("saveButton"));
  closeButton_ = Named(new QPushButton(QStringLiteral("关　闭")), QStringLiteral("closeButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveButton_);
  buttons->addWidget(closeButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(hintLabel_);
  layout->addLayout(buttons);
  setMinimumWidth(460);

  connect(saveButton_, &QPushButton::clicked, this, &LineSettingsWindow::SaveClicked);
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  Load();
}

void LineSettingsWindow::Load() {
  Guarded(ctx_.prompter, [&] {
    const LineSettings settings = LoadLineSettings(ctx_.session.store());
    for (size_t i = 0; i < 3; ++i) {
      const bool set = i < settings.lines.size();
      // A row with no stored line shows its default name, the method 分数 and an empty value.
      nameEdits_[i]->setText(set ? settings.lines[i].name : kDefaultLineNames.value(int(i)));
      methodBoxes_[i]->setCurrentIndex(set ? int(settings.lines[i].method) : 0);
      QString value;
      // RuleText gives, for example, "比例 15.25%"; the text after the first space, without '%', is
      // "15.25", the figure as it was typed.
      if (set) value = RuleText(settings.lines[i]).section(QLatin1Char(' '), 1).remove('%');
      valueEdits_[i]->setText(value);
    }
    QStringList cutoffs;
    for (qint64 n : settings.cutoffs) cutoffs << QString::number(n);
    cutoffsEdit_->setText(cutoffs.join(QLatin1Char(' ')));
  });
}

void LineSettingsWindow::SaveClicked() {
  std::vector<LineText> lines;
  for (size_t i = 0; i < 3; ++i) {
    // A row with a blank value is left out whatever its name or method, so filling rows 1 and 3
    // gives two lines in that order.
    if (valueEdits_[i]->text().trimmed().isEmpty()) continue;
    lines.push_back(
        {nameEdits_[i]->text(), kMethods[methodBoxes_[i]->currentIndex()], valueEdits_[i]->text()});
  }
  // Cut-offs may be separated by spaces, ASCII or full-width commas, or 、. Empty pieces are
  // dropped, so a blank field clears the cut-offs.
  const QStringList cutoffs = cutoffsEdit_->text().split(
      QRegularExpression(QStringLiteral("[\\s,，、]+")), Qt::SkipEmptyParts);
  bool saved = false;
  Guarded(ctx_.prompter,
          [&] { saved = SetLineSettings(ctx_.session.store(), ctx_.prompter, lines, cutoffs); });
  // On a refusal the prompter has already shown the problem, and the window stays open with the
  // typed values.
  if (!saved) return;
  ctx_.prompter.Inform(
      QStringLiteral("上线设置已保存！勾选“上线分析”后单击“分析”即可按新的设置统计。"),
      QStringLiteral("提示！"));
  close();
}

}  // namespace kv
