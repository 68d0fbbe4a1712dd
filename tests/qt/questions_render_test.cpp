// Message windows and file questions asked by a procedure thread: shown as Qt dialogs,
// answered back to the thread that waits for them.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/ui/file_dialog.h"
#include "platform/ui/message_window.h"
#include "tests/qt/qt_test_support.h"

using namespace vok;
using namespace vok::test;

// Lets a procedure thread ask a question and block on it while the test thread, which runs the
// GUI, finds the dialog in the renderer and answers it. The answer travels back as the return
// value of ui::message or ui::askFile and is stored in a local of the test. That local may be read
// only once the procedure's done flag or a counter shows that it was written.
static auto* const questionsRenderTestApp = ::testing::AddGlobalTestEnvironment(new QtApplication);

class Questions : public RendererTest {};

TEST_F(Questions, MessageBoxShowsCaptionIconLinesButtonsAndDefault) {
  std::atomic<unsigned> chosen{0};
  // A failed ASSERT returns from the test at once; this guard then ends the procedure while the
  // locals it writes to still exist.
  EndsProcedures end{*this};
  run([&] {
    chosen = ui::message("First line|Second line", "Really?", Icon::Exclamation, Button::Yes | Button::No,
                         Button::No);
  });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(waitFor([&] { return (box = renderer->messageBox()) != nullptr; }));
  EXPECT_EQ(box->windowTitle(), "Really?");
  // The bar in the message text separates lines and reaches the box as a newline.
  EXPECT_EQ(box->text(), "First line\nSecond line");
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  EXPECT_TRUE(box->isModal());
  // Yes is not the default here, so the result checked below can only come from this click.
  click(box->button(QMessageBox::Yes));
  ASSERT_TRUE(waitFor([&] { return procedures.back()->done->load(); }));
  EXPECT_EQ(chosen.load(), Button::Yes);
}

TEST_F(Questions, EscapeOnAMessageBoxAnswersCancel) {
  std::atomic<unsigned> chosen{0};
  EndsProcedures end{*this};
  run([&] {
    chosen = ui::message("Save?", "Save Record", Icon::Question, Button::Yes | Button::No | Button::Cancel,
                         Button::Yes);
  });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(waitFor([&] { return (box = renderer->messageBox()) != nullptr; }));
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  key(box, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return procedures.back()->done->load(); }));
  EXPECT_EQ(chosen.load(), Button::Cancel);
}

TEST_F(Questions, FileDialogAnswersTheChosenPathOrNothing) {
  // The process id keeps test programs running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("vok_qt_files_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "report.pdf") << "x";
  // Starting from "unset" makes the final nullopt meaningful: it must have been stored by the
  // second question.
  std::optional<std::string> first, second = "unset";
  // Counts the answers stored so far, so the test can tell the second dialog from the first, which
  // may still be closing.
  std::atomic<int> answered{0};
  EndsProcedures end{*this};
  run([&] {
    // The filter string alternates description and pattern, so these four parts become two name
    // filters.
    ui::FileDialogRequest r{"Pick a report", dir.string(), "PDF files|*.pdf|All files|*.*", false};
    first = ui::askFile(r);
    ++answered;
    second = ui::askFile(r);
  });
  QFileDialog* d = nullptr;
  ASSERT_TRUE(waitFor([&] { return (d = renderer->fileDialog()) != nullptr; }));
  EXPECT_EQ(d->windowTitle(), "Pick a report");
  EXPECT_EQ(d->nameFilters(), (QStringList{"PDF files (*.pdf)", "All files (*.*)"}));
  EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
  // The operator types the file's name into the dialog's name field.
  auto* name = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText("report.pdf");
  ASSERT_FALSE(d->selectedFiles().isEmpty());
  EXPECT_EQ(d->selectedFiles().front().toStdString(), (dir / "report.pdf").string());
  // QFileDialog makes done() protected but QDialog has it public, so the call goes through the
  // base; being virtual, it still runs the file dialog's own version.
  static_cast<QDialog*>(d)->done(QDialog::Accepted);
  // A count of 1 means the first path is stored, so a dialog present now belongs to the second
  // question.
  ASSERT_TRUE(waitFor([&] { return answered == 1 && renderer->fileDialog() != nullptr; }));
  renderer->fileDialog()->reject();
  ASSERT_TRUE(waitFor([&] { return procedures.back()->done->load(); }));
  EXPECT_EQ(first, (dir / "report.pdf").string());
  EXPECT_EQ(second, std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST_F(Questions, ClosingTheFrameEndsOpenWindowsAndAnswersQuestions) {
  std::atomic<unsigned> chosen{0};
  EndsProcedures end{*this};
  run([&] { chosen = ui::message("Still there?", "Hello", Icon::Information, Button::Ok | Button::Cancel); });
  ASSERT_TRUE(waitFor([&] { return renderer->messageBox() != nullptr; }));
  // Nobody answers the box itself: closing the frame must release the waiting thread, which then
  // receives Cancel.
  renderer->frame().close();
  ASSERT_TRUE(waitFor([&] { return procedures.back()->done->load(); }));
  EXPECT_EQ(chosen.load(), Button::Cancel);
}
