/*
 * Builds Qt message boxes and file dialogs from the runtime's requests and translates a finished
 * box back into the runtime's button. The kButtons table serves both directions, so makeMessageBox
 * and chosenButton agree on the pairs. The caller connects to the dialog's finished signal before
 * showing it and reads the answer there, while the dialog still exists.
 */
#include "platform/qt/message_dialogs.h"

#include <QPushButton>
#include <QStringList>
#include <utility>

namespace vok::qt {

namespace {

constexpr std::pair<unsigned, QMessageBox::StandardButton> kButtons[] = {
    {Button::Ok, QMessageBox::Ok},         {Button::Yes, QMessageBox::Yes},
    {Button::No, QMessageBox::No},         {Button::Cancel, QMessageBox::Cancel},
    {Button::Retry, QMessageBox::Retry},   {Button::Abort, QMessageBox::Abort},
    {Button::Ignore, QMessageBox::Ignore},
};

QMessageBox::Icon boxIcon(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Error:
      return QMessageBox::Critical;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QMessageBox* makeMessageBox(const ui::MessageRequest& request, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->setWindowTitle(QString::fromStdString(request.caption));
  box->setText(QString::fromStdString(request.text).replace(QLatin1Char('|'), QLatin1Char('\n')));
  box->setIcon(boxIcon(request.icon));
  QMessageBox::StandardButtons buttons;
  for (auto [ours, theirs] : kButtons)
    if (request.buttons & ours) buttons |= theirs;
  // A request with none of the known button bits still gets OK.
  box->setStandardButtons(buttons ? buttons : QMessageBox::StandardButtons(QMessageBox::Ok));
  for (auto [ours, theirs] : kButtons)
    if (request.defaultButton == ours && box->button(theirs)) box->setDefaultButton(theirs);
  // The first hit wins, since the escape button is set only while there is none: Yes and No give
  // No, and adding Cancel gives Cancel.
  for (auto ours : {Button::Cancel, Button::No, Button::Ok})
    for (auto [b, theirs] : kButtons)
      if (b == ours && (request.buttons & ours) && !box->escapeButton()) box->setEscapeButton(theirs);
  return box;
}

unsigned chosenButton(QMessageBox& box, const ui::MessageRequest& request) {
  QAbstractButton* clicked = box.clickedButton();
  if (clicked) {
    QMessageBox::StandardButton theirs = box.standardButton(clicked);
    for (auto [ours, b] : kButtons)
      if (b == theirs) return ours;
  }
  // QtRenderer::endAll ends a box with done(0), which clicks nothing; a Yes/No question is then
  // answered No.
  if (QAbstractButton* escape = box.escapeButton()) {
    QMessageBox::StandardButton theirs = box.standardButton(escape);
    for (auto [ours, b] : kButtons)
      if (b == theirs) return ours;
  }
  return request.defaultButton ? request.defaultButton : Button::Ok;
}

QString fileFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList out;
  // Labels and patterns come in pairs, and a piece left over at the end is dropped. Qt separates
  // patterns by spaces, so "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)"; an empty filter
  // gives an empty string.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i].trimmed() + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

QFileDialog* makeFileDialog(const ui::FileDialogRequest& request, QWidget* parent) {
  auto* dialog = new QFileDialog(parent, QString::fromStdString(request.title),
                                 QString::fromStdString(request.folder), fileFilter(request.filter));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening takes one existing file.
  dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  return dialog;
}

}  // namespace vok::qt
