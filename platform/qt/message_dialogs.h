#pragma once
// Message windows and file dialogs as Qt dialogs. Both are built here and shown by the
// renderer, which sends the answer back when the dialog finishes.
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include "platform/ui/event_source.h"

namespace vok::qt {

// A message box with the caption, icon, text ('|' breaks the line), buttons and the
// default button of `request`; not shown yet, deleted when closed.
QMessageBox* makeMessageBox(const ui::MessageRequest& request, QWidget* parent);
// The runtime's button for the box's button that was clicked (the escape button, else
// the default one, when it was closed another way).
unsigned chosenButton(QMessageBox& box, const ui::MessageRequest& request);

// "PDF files|*.pdf|All files|*.*" as Qt's "PDF files (*.pdf);;All files (*.*)".
QString fileFilter(const std::string& filter);
QFileDialog* makeFileDialog(const ui::FileDialogRequest& request, QWidget* parent);

}  // namespace vok::qt
