/*
 * Shows the picture files of a job beside a list of their names. `viewPictures` does the work for
 * both entry points: it reads the file names, refreshes the job's stored list of that kind, builds
 * the window and runs a `PictureViewer`. The viewer fills the list once at the start and passes
 * each selection to `show`, which sets the path of the image control.
 */
#include "jobs/subrecords/job_picture_viewers.h"

#include "jobs/subrecords/job_pictures.h"
#include "platform/ui/window_manager.h"
#include "services/documents/job_file_list.h"

namespace {

using namespace vok::ui;
using vok::jobs::JobPictures;
using vok::jobs::PictureKind;

// The wording that sets the two viewers apart. It holds bare pointers, so the texts must outlive
// the window; string literals do.
struct ViewerTexts {
  const char* procedure;
  const char* caption;
  const char* column;
  const char* group;
};

// Owns the list of names but just refers to the controls, so the window has to outlive it.
class PictureViewer : public WindowManager {
 public:
  PictureViewer(const ViewerTexts& texts, Window& w, Control& list, Control& picture, JobPictures pictures)
      : WindowManager(texts.procedure, w), list_(list), picture_(picture), pictures_(std::move(pictures)) {}

 protected:
  int init() override {
    ListModel& m = window().listOf(list_);
    // The rows are added in the order of `pictures_.names` and before the base class starts the
    // window, so the list is complete when it opens.
    for (const auto& name : pictures_.names) m.rows.push_back(ListRow{{ListCell{name}}});
    int level = WindowManager::init();
    // An empty list skips this, and the image stays blank.
    if (!m.rows.empty()) show(0);
    return level;
  }
  int takeNewSelection(Control& c, const Event& e) override {
    int level = WindowManager::takeNewSelection(c, e);
    if (c.id == list_.id) show(e.row);
    return level;
  }
  int takeAccepted(Control& c) override {
    if (c.name == "OK" || c.name == "Cancel") {
      // Both buttons simply close the window and differ in the code passed, 1 for OK and 2 for
      // Cancel; there is nothing to save.
      closeWindow(c.name == "OK" ? 1 : 2);
      return vok::Level::Benign;
    }
    return WindowManager::takeAccepted(c);
  }

 private:
  void show(int row) {
    ListModel& m = window().listOf(list_);
    // Clearing first means that a row out of range, or a name that yields no path, leaves no
    // earlier picture on display.
    picture_.value.clear();
    if (row < 0 || row >= static_cast<int>(m.rows.size())) return;
    m.selected = row;
    // Only a listed name of the job's folder is ever shown.
    if (auto path = vok::jobs::picturePath(pictures_, m.rows[row].cells[0].text)) picture_.value = *path;
  }

  Control& list_;
  Control& picture_;
  JobPictures pictures_;
};

void viewPictures(std::uint32_t jobNo, PictureKind kind, const ViewerTexts& texts) {
  // The names are read once, on opening; files that arrive while the window is open appear the
  // next time.
  JobPictures pictures = vok::jobs::listJobPictures(vok::jobs::pictureRoot(kind), jobNo, kind);
  if (kind == PictureKind::Signatures)
    UPDATE_JOB_SIGNATURE_LIST(jobNo);
  else
    UPDATE_JOB_IMAGE_LIST(jobNo);
  Window w(texts.caption, {0, 0, 400, 240});
  Control& list = w.list("List", {ListColumn{texts.column, 120}});
  Control& group = w.group("PictureGroup", texts.group);
  Control& picture = w.image("Picture");
  picture.parent = group.id;
  w.button("OK", "&OK").isDefault = true;
  w.button("Cancel", "&Cancel");
  // The pictures are moved into the viewer, so the local variable must not be used after this.
  PictureViewer viewer(texts, w, list, picture, std::move(pictures));
  viewer.run();
}

}  // namespace

void ViewPOD_Signatures(std::uint32_t jobNo) {
  viewPictures(jobNo, PictureKind::Signatures,
               {"ViewPOD_Signatures", "POD Signatures", "Signature File Names", "Signature"});
}

void ViewJobImages(std::uint32_t jobNo) {
  viewPictures(jobNo, PictureKind::Images, {"ViewJobImages", "Job Images", "Image File Names", "Image"});
}
