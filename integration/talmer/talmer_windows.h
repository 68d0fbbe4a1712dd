#pragma once
// talmer, the customer transfer by hand: its frame `Main` ("Transfer Files for Talmer
// Couriers"; nobody logs in) with the Utilities items "Create CSV Files" and "Retrieve
// Ops Jobs to Talmer" (the window `GetOpsJobs`), and the window `CreateCSVfiles`, whose OK writes one
// transfer set at once (unless the customer has not yet taken the last one) and closes.
#include "platform/ui/frame_menu.h"
#include "platform/ui/procedure_thread.h"

namespace vok::integration {

inline constexpr const char* kTalmerCaption = "Transfer Files for Talmer Couriers";
inline constexpr const char* kCreateCsvTitle = "Create CSV files for transfer";
inline constexpr const char* kTalmerHaltMessage =
    "The system is temporarily unavailable. Please see your system administrator.";

// The window `CreateCSVfiles`.
void CreateCSVfiles();

// The tools the frame's Utilities items start: "CREATECSVFILES" and the operations job
// transfer's "GETOPSJOBS" (get_ops_jobs.h).
void registerTalmerProcedures();

// The frame's menu: File, Edit, Utilities and Window; an item whose tool is not part
// of the program stays disabled.
void buildTalmerMenu(ui::FrameMenu& menu);

// Runs the frame `Main` until it closes.
void runTalmerFrame();

// The program: error and INI objects ("talmer.INI" in the current folder), the global
// library's start, the frame, the close-down. `sources` makes each window thread's
// event source (the frame's first).
int runTalmer(const ui::SourceFactory& sources);

}  // namespace vok::integration
