// The kit's list engine and router on the real database, without a server: lists page
// their rows with the total shown, a look-up has a Select button on every row, a list
// may open its form on a row with the row's View button, an empty list says so, a right
// the user lacks is refused on the server, cells are named as forms name their divisions
// (a row refresh too), a page asked for a dialog stands in its popup container, the first
// exact page name wins, and a table outside the portal's allow-list is refused.
#include "platform/web/list_engine.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "dictionary/reads/locfile.h"
#include "dictionary/reads/pudeladdr.h"
#include "platform/db/connection.h"
#include "platform/web/request_context.h"
#include "platform/web/routes.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::web;

static auto* const listEngineTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("web_list_engine"));

namespace {

void listSql(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

std::shared_ptr<ListDecl> placesList(std::size_t pageSize) {
  auto l = std::make_shared<ListDecl>();
  l->procedure = "ProbePlaces";
  l->heading = "Places";
  l->table = "locfile";
  l->keyField = "LOC:ID";
  l->keyColumn = "ID";
  l->uniqueColumns = {"ID"};
  l->columns = {{"Place", "LOC:LOC", "LOC", 1, "UPPER(LOC)", "Click here to sort by LOC"}};
  l->defaultOrder = "UPPER(LOC)";
  l->pageSize = pageSize;
  return l;
}

// The row keys a drawn list holds, in order.
std::vector<std::string> rowKeys(const std::string& body) {
  std::vector<std::string> out;
  static const std::regex rowRe("<tr data-nt-id=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), rowRe); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

class ListEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::emptyTables({"LOCFILE"});
    // 250 places P001 .. P250.
    std::string values;
    for (int i = 1; i <= 250; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "P%03d", i);
      values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(i) + ", '" + name + "')";
    }
    listSql("INSERT INTO locfile (ID, LOC) VALUES " + values);
    session_.loggedIn = true;
  }

  // Draws the list for one request with the given request values.
  std::string draw(const ListDecl& l,
                   std::initializer_list<std::pair<const char*, const char*>> values = {}) {
    RequestContext ctx(site_, routes_, session_);
    ctx.pageName = l.procedure;
    for (const auto& [n, v] : values) ctx.setValue(n, v);
    ListEngine::draw(ctx, l);
    status_ = ctx.status;
    return ctx.body;
  }

  SiteSettings site_;
  Routes routes_;
  WebSession session_;
  int status_ = 0;
};

TEST_F(ListEngineTest, EveryRowIsReachedPageByPageAndTheTotalIsShown) {
  auto l = placesList(100);
  struct Case {
    const char* page;
    std::size_t rows;
    const char* first;
    const char* count;
  } cases[] = {
      {"1", 100, "1", "Rows 1 to 100 of 250"},
      {"2", 100, "101", "Rows 101 to 200 of 250"},
      {"3", 50, "201", "Rows 201 to 250 of 250"},
      {"9", 50, "201", "Rows 201 to 250 of 250"},  // past the end: the last page
      {"0", 100, "1", "Rows 1 to 100 of 250"},
  };
  for (const auto& c : cases) {
    const std::string body = draw(*l, {{"ProbePlaces_page", c.page}});
    const auto keys = rowKeys(body);
    ASSERT_EQ(keys.size(), c.rows) << c.page;
    EXPECT_EQ(keys.front(), c.first) << c.page;
    EXPECT_NE(body.find(c.count), std::string::npos) << c.page;
  }
  // Walking Next from the first page reaches each of the 250 rows once.
  std::set<std::string> seen;
  std::string body = draw(*l, {{"ProbePlaces_page", "1"}});
  for (int guard = 0; guard < 10; ++guard) {
    for (const auto& k : rowKeys(body)) EXPECT_TRUE(seen.insert(k).second) << k;
    static const std::regex nextRe(
        "id=\"probeplaces_next_btn\" href=\"ProbePlaces\\?ProbePlaces_page=(\\d+)\"");
    std::smatch m;
    if (!std::regex_search(body, m, nextRe)) break;
    const std::string next = m[1];
    body = draw(*l, {{"ProbePlaces_page", next.c_str()}});
  }
  EXPECT_EQ(seen.size(), 250u);
  // The page is kept for the next drawing; a new sort starts at the first page again.
  draw(*l, {{"ProbePlaces_page", "2"}});
  EXPECT_EQ(rowKeys(draw(*l)).front(), "101");
  EXPECT_EQ(rowKeys(draw(*l, {{"ProbePlaces_sort", "-1"}})).front(), "250");
}

// The places list declared by record member: the same page as the one declared by names.
static std::shared_ptr<ListDecl> placesByMember(std::size_t pageSize) {
  using R = dict::LOCFILE_Record;
  auto l = std::make_shared<ListDecl>();
  l->procedure = "ProbePlaces";
  l->heading = "Places";
  l->keyedBy(&R::ID);
  l->columns = {sortedColumn("Place", &R::LOC, 1, "LOC")};
  l->orderedBy(&R::LOC);
  l->pageSize = pageSize;
  return l;
}

TEST_F(ListEngineTest, AListDeclaredByMemberTakesItsNamesFromTheDictionary) {
  using R = dict::LOCFILE_Record;
  auto l = placesByMember(20);
  EXPECT_EQ(l->table, "locfile");
  EXPECT_EQ(l->keyField, "LOC:ID");
  EXPECT_EQ(l->keyColumn, "ID");
  EXPECT_EQ(l->uniqueColumns, std::vector<std::string>{"ID"});
  EXPECT_EQ(l->defaultOrder, "UPPER(LOC)");
  const ListColumn id = sortedColumn("Id", &R::ID, 2, "", true);
  struct Case {
    const ListColumn& column;
    const char* field;
    const char* sql;
    const char* sort;
    const char* tip;
  } cases[] = {{l->columns[0], "LOC:LOC", "LOC", "UPPER(LOC)", "Click here to sort by LOC"},
               {id, "LOC:ID", "ID", "ID", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.column.field, c.field);
    EXPECT_EQ(c.column.column, c.sql);
    EXPECT_EQ(c.column.sortExpression, c.sort);
    EXPECT_EQ(c.column.tip, c.tip);
  }
  EXPECT_TRUE(id.rightJustify);
  EXPECT_FALSE(plainColumn("Place", &R::LOC).sortable);
  // Drawn, it is the page the declaration by names writes, sorted either way.
  for (const char* sort : {"0", "1", "-1"}) {
    const std::string byMember = draw(*l, {{"ProbePlaces_sort", sort}});
    EXPECT_EQ(byMember, draw(*placesList(20), {{"ProbePlaces_sort", sort}})) << sort;
    EXPECT_EQ(rowKeys(byMember).size(), 20u) << sort;
  }
  // A filter of conditions on the record: every value bound, a wildcard typed as itself.
  l->filter = [](RequestContext&) -> std::optional<ListFilter> { return table::startsWith(&R::LOC, "P01"); };
  EXPECT_EQ(rowKeys(draw(*l, {{"ProbePlaces_sort", "1"}})),
            (std::vector<std::string>{"10", "11", "12", "13", "14", "15", "16", "17", "18", "19"}));
  l->filter = [](RequestContext&) -> std::optional<ListFilter> { return table::startsWith(&R::LOC, "P_1"); };
  EXPECT_TRUE(rowKeys(draw(*l)).empty());
  // Conditions on another table's record are a fault of the declaration.
  l->filter = [](RequestContext&) -> std::optional<ListFilter> {
    return table::eq(&dict::PUDELADDR_Record::CODE, "X");
  };
  EXPECT_THROW(draw(*l), std::invalid_argument);
  EXPECT_THROW(l->orderedBy(&dict::PUDELADDR_Record::CODE), std::invalid_argument);
  EXPECT_THROW(ListDecl().uniqueBy(&R::ID), std::invalid_argument) << "no record named yet";
}

TEST_F(ListEngineTest, AChangedFilterStartsAtTheFirstPage) {
  auto l = placesList(10);
  std::string from = "P0";
  l->filter = [&from](RequestContext&) -> std::optional<ListFilter> {
    return ListFilter{"LOC LIKE ?", {from + "%"}};
  };
  draw(*l, {{"ProbePlaces_page", "5"}});
  EXPECT_EQ(rowKeys(draw(*l)).front(), "41");
  from = "P1";
  const std::string body = draw(*l);
  EXPECT_EQ(rowKeys(body).front(), "100");
  EXPECT_NE(body.find("Rows 1 to 10 of 100"), std::string::npos);
}

TEST_F(ListEngineTest, ALookUpHasASelectButtonOnEveryRowAndAListItsViewButton) {
  auto caller = std::make_shared<ListDecl>(*placesList(5));
  caller->procedure = "ProbeForm";
  ListEngine::add(routes_, caller, {"probeform"});
  auto l = placesList(5);
  std::string body = draw(*l, {{"LookupField", "PUD:LOC"}, {"LookupFrom", "ProbeForm"}});
  static const std::regex selectRe("name=\"_lookupvalue\" value=\"(\\d+)\">Select</button>");
  std::vector<std::string> chosen;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), selectRe); it != std::sregex_iterator(); ++it)
    chosen.push_back((*it)[1]);
  EXPECT_EQ(chosen, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_NE(body.find("action=\"ProbeForm\""), std::string::npos);
  // A look-up's next page stays a look-up.
  EXPECT_NE(body.find("ProbePlaces_page=2&amp;LookupField=PUD%3ALOC&amp;LookupFrom=ProbeForm"),
            std::string::npos);

  l->formPage = "UpdateProbe";
  l->rowViewText = "View";
  body = draw(*l);
  EXPECT_NE(body.find("href=\"UpdateProbe?View_btn=View&amp;LOC%3AID=3\">View</a>"), std::string::npos);
  EXPECT_EQ(body.find(">Select</button>"), std::string::npos);
  // No View button in a look-up, nor for a visitor who is not logged in.
  EXPECT_EQ(draw(*l, {{"LookupField", "PUD:LOC"}, {"LookupFrom", "ProbeForm"}}).find(">View</a>"),
            std::string::npos);
}

TEST_F(ListEngineTest, AnEmptyListSaysSoOrShowsNothingAndARightIsCheckedOnTheServer) {
  auto l = placesList(10);
  l->filter = [](RequestContext&) -> std::optional<ListFilter> { return ListFilter{"LOC = ?", {"NOWHERE"}}; };
  std::string body = draw(*l);
  EXPECT_NE(body.find("<tr><td class=\"BrowseEmpty\">No Records found</td></tr>"), std::string::npos);
  EXPECT_EQ(body.find("<thead"), std::string::npos);
  l->emptyRow = false;
  body = draw(*l);
  EXPECT_EQ(body.find("<table"), std::string::npos);
  EXPECT_EQ(body.find("No Records found"), std::string::npos);

  auto guarded = placesList(10);
  bool holds = false;
  guarded->allowed = [&holds](RequestContext&) { return holds; };
  body = draw(*guarded);
  EXPECT_EQ(status_, 403);
  EXPECT_EQ(rowKeys(body).size(), 0u);
  EXPECT_NE(body.find("You are not permitted to use this page."), std::string::npos);
  holds = true;
  EXPECT_EQ(rowKeys(draw(*guarded)).size(), 10u);
}

TEST_F(ListEngineTest, APlainColumnHasNoSortLinkAndEachRowItsOwnChangeButton) {
  auto l = placesList(5);
  ListColumn worked{"Worked Out", "WORKED", "CONCAT('~', LOC)", 7, "CONCAT('~', LOC)", "Click here to sort"};
  worked.sortable = false;
  l->columns.push_back(worked);
  l->formPage = "UpdateProbe";
  l->rowChangeText = "Update";
  std::string body = draw(*l);
  // The sortable column links its heading; the plain one and the button column do not.
  EXPECT_NE(body.find("<th><a href=\"ProbePlaces?ProbePlaces_sort=1\""), std::string::npos);
  EXPECT_NE(body.find("<th>Worked Out</th>"), std::string::npos);
  EXPECT_EQ(body.find("ProbePlaces_sort=7"), std::string::npos);
  EXPECT_NE(body.find("<th>Update</th>"), std::string::npos);
  // Asked for by hand, the plain column's number sorts nothing: the default order stays.
  EXPECT_EQ(rowKeys(draw(*l, {{"ProbePlaces_sort", "-7"}})).front(), "1");
  EXPECT_EQ(session_.values.get("ProbePlaces_sort"), "0");
  // Every row ends with its own change button, keyed by the row alone.
  for (const char* key : {"1", "3", "5"}) {
    const std::string button = std::string("<div id=\"probeplaces_change_") + key + "_div\"";
    const auto at = body.find(button);
    ASSERT_NE(at, std::string::npos) << key;
    const auto end = body.find("</div>", at);
    const std::string cell = body.substr(at, end - at);
    EXPECT_NE(cell.find("action=\"UpdateProbe\""), std::string::npos) << cell;
    EXPECT_NE(cell.find(std::string("name=\"LOC:ID\" value=\"") + key + "\""), std::string::npos) << cell;
    EXPECT_NE(cell.find("name=\"Change_btn\" value=\"Change\""), std::string::npos) << cell;
    EXPECT_NE(cell.find(">Update</button>"), std::string::npos) << cell;
  }
  // None in a look-up.
  auto caller = std::make_shared<ListDecl>(*placesList(5));
  caller->procedure = "ProbeForm";
  ListEngine::add(routes_, caller, {"probeform"});
  body = draw(*l, {{"LookupField", "PUD:LOC"}, {"LookupFrom", "ProbeForm"}});
  EXPECT_EQ(body.find("probeplaces_change_1_div"), std::string::npos);
  EXPECT_EQ(body.find("<th>Update</th>"), std::string::npos);
}

TEST_F(ListEngineTest, CellsAreNamedAsFormsNameTheirDivisionsAndADialogGetsItsPopupContainer) {
  auto l = placesList(5);
  ListEngine::add(routes_, l, {"probeplaces"});
  // A cell's division: list, field and row in lower case, the field's colon as "__".
  const std::string body = draw(*l);
  EXPECT_NE(body.find("<div id=\"probeplaces_loc__loc_1_div\">P001</div>"), std::string::npos) << body;
  static const std::regex idRe("id=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), idRe); it != std::sregex_iterator(); ++it)
    EXPECT_EQ((*it)[1].str().find(':'), std::string::npos) << (*it)[1];
  // A row refresh names its cells the same way, so the page swaps them in place.
  {
    RequestContext ctx(site_, routes_, session_);
    ctx.pageName = "probeplaces_row";
    ctx.setValue("LOC:ID", "2");
    ASSERT_TRUE(routes_.find("probeplaces")->parts(ctx, "probeplaces_row"));
    EXPECT_EQ(ctx.body, "<div id=\"probeplaces_loc__loc_2_div\">P002</div>");
  }
  // Asked for a dialog, the page is its part alone inside its hidden popup container.
  RequestContext ctx(site_, routes_, session_);
  ctx.pageName = "probeplaces";
  ctx.setValue("_popup_", "1");
  Routes::makePage(ctx, *routes_.find("probeplaces"));
  EXPECT_EQ(ctx.body.rfind("<div id=\"popup_probeplaces_div\" class=\"nt-hidden\">\r\n"
                           "<div id=\"probeplaces_div\" class=\"adiv\">",
                           0),
            0u)
      << ctx.body.substr(0, 200);
  EXPECT_EQ(ctx.body.find("<html"), std::string::npos);
}

TEST(WebRoutes, TheFirstExactPageNameWinsAndOnlyOnePageAnswers) {
  Routes routes;
  auto page = [&routes](const char* procedure, std::vector<std::string> names, bool withParent) {
    PageRoute r;
    r.procedure = procedure;
    r.names = std::move(names);
    r.withParent = withParent;
    r.wholePage = [procedure](RequestContext& ctx) { ctx.raw(std::string("[") + procedure + "]"); };
    routes.addPage(r);
  };
  page("BrowseINV", {"browseinv", "jobbrowsing"}, true);
  page("BrowseINV_CONT", {"browseinv_cont"}, true);
  page("Second", {"jobbrowsing"}, false);  // a name already taken: never reached
  SiteSettings site;
  struct Case {
    const char* page;
    const char* parent;
    const char* answer;
  } cases[] = {
      {"BrowseINV_CONT", "cont", "[BrowseINV_CONT]"},  // its own name, not BrowseINV's parent form
      {"browseinv_cont", "", "[BrowseINV_CONT]"},
      {"browseinv_updateinv", "UpdateINV", "[BrowseINV]"},
      {"JobBrowsing", "", "[BrowseINV]"},
      {"browseinv_updateinv", "", ""},  // a parent form without "_ParentProc": no page
  };
  for (const auto& c : cases) {
    WebSession session;
    RequestContext ctx(site, routes, session);
    ctx.pageName = c.page;
    if (*c.parent) ctx.setValue("_ParentProc", c.parent);
    EXPECT_EQ(routes.dispatch(ctx), *c.answer != 0) << c.page;
    EXPECT_EQ(ctx.body, c.answer) << c.page;
  }
}

TEST(WebRoutes, ATableOutsideTheAllowListIsRefused) {
  Routes routes;
  routes.setTableAllowList([](std::string_view t) { return t == "inv" || t == "INV"; });
  PageRoute r;
  r.procedure = "Probe";
  r.names = {"probe"};
  r.wholePage = [](RequestContext& ctx) { ctx.raw("[Probe]"); };
  routes.addPage(r);
  SiteSettings site;
  struct Case {
    const char* name;
    const char* table;
    int status;
  } cases[] = {{"UpdateFile", "INV", 200},
               {"UpdateFile", "inv_driv", 400},
               {"LookupFile", "rates", 400},
               {"UpdateFile", "", 400},
               {"", "", 200}};
  for (const auto& c : cases) {
    WebSession session;
    RequestContext ctx(site, routes, session);
    ctx.pageName = "probe";
    if (*c.name) ctx.setValue(c.name, c.table);
    EXPECT_TRUE(routes.dispatch(ctx));
    EXPECT_EQ(ctx.status, c.status) << c.table;
    EXPECT_EQ(ctx.body == "[Probe]", c.status == 200) << c.table;
  }
}

}  // namespace

namespace {

// Which headings and cells of the first row a drawn list leaves out on a phone.
std::vector<bool> wideColumns(const std::string& body) {
  std::vector<bool> out;
  const auto row = body.find("<tr data-nt-id=");
  static const std::regex cellRe("<td( class=\"[^\"]*\")?>");
  const std::string first = body.substr(row, body.find("</tr>", row) - row);
  for (auto it = std::sregex_iterator(first.begin(), first.end(), cellRe); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str().find("vok-wide") != std::string::npos);
  return out;
}

TEST_F(ListEngineTest, APhoneShowsTheColumnsAListMarksElseItsFirstTwoAndAlwaysTheRowsButtons) {
  auto l = placesList(5);
  l->columns = {{"Place", "LOC:LOC", "LOC", 1, "UPPER(LOC)", ""},
                {"Id", "LOC:ID", "ID", 2, "ID", ""},
                {"Again", "LOC:LOC2", "LOC", 3, "LOC", ""},
                {"Last", "LOC:LOC3", "LOC", 4, "LOC", ""}};
  l->formPage = "UpdateProbe";
  l->rowChangeText = "Update";
  // Nothing marked: the first two, and the row's button.
  EXPECT_EQ(wideColumns(draw(*l)), (std::vector<bool>{false, false, true, true, false}));
  // Marked: those alone, and the row's button.
  l->columns[0].onPhone = false;
  l->columns[3] = onPhone(l->columns[3]);
  l->columns[1].onPhone = true;
  const std::string body = draw(*l);
  EXPECT_EQ(wideColumns(body), (std::vector<bool>{true, false, true, false, false}));
  EXPECT_NE(body.find("<th class=\"vok-wide\"><a href=\"ProbePlaces?ProbePlaces_sort=1\""),
            std::string::npos);
  EXPECT_NE(body.find("<th><a href=\"ProbePlaces?ProbePlaces_sort=4\""), std::string::npos);
  EXPECT_NE(body.find("<th>Update</th>"), std::string::npos);
}

}  // namespace
