// The WebView2 glue that needs no runtime: request answers, navigation decisions, settings, the
// runtime check, the runtime-missing dialog's contents and the COM handle; and the plan named on
// the command line as Windows hands it over.
#include "close_question.hpp"
#include "com_ptr.hpp"
#include "main_window.hpp"
#include "navigation.hpp"
#include "runtime_missing_dialog.hpp"
#include "web_resources.hpp"
#include "webview2_loader.hpp"
#include "webview_host.hpp"
#include "wide_text.hpp"
#include "../src/brotli_streams.hpp"
#include "plan_at_start.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace dosiris::win;
using dosiris::EmbeddedFile;

using dosiris::test_support::compress;
using dosiris::test_support::text;

// The origin the Windows host serves the page from, as the application context names it.
const std::string_view origin = dosiris::build_app_context().private_origin;

TEST(RequestPath, OnlyAddressesOfThePrivateOriginHaveOne) {
  const std::vector<std::pair<std::wstring, std::optional<std::string>>> cases{
      {L"http://dosiris.localhost/", "/"},
      {L"http://dosiris.localhost", "/"},
      {L"http://dosiris.localhost/locales/fr.json", "/locales/fr.json"},
      {L"http://dosiris.localhost/index.html?lang=fr#top", "/index.html"},
      {L"http://dosiris.localhost/?x=1", "/"},
      {L"http://dosiris.localhost/img/a%20b.jpg", "/img/a%20b.jpg"},  // serve() decodes escapes
      {L"https://dosiris.localhost/index.html", std::nullopt},
      {L"http://dosiris.localhost.example.com/index.html", std::nullopt},
      {L"http://dosiris.localhost:8080/index.html", std::nullopt},
      {L"http://dosiris.localhost@example.com/", std::nullopt},
      {L"http://example.com/index.html", std::nullopt},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(request_path(origin, uri), path) << narrow(uri);
}

TEST(Respond, AnswersWithTheDecodedFileAndItsTypeOnly) {
  const std::string document = compress("<!DOCTYPE html>document");
  const std::string catalogue = compress("{\"lang\":\"fr\"}");
  const std::vector<EmbeddedFile> table{{"/index.html", "text/html", document},
                                        {"/locales/fr.json", "application/json", catalogue}};
  struct Case {
    std::wstring uri;
    int status;
    std::wstring headers;
    std::string body;
  };
  const std::vector<Case> cases{
      {L"http://dosiris.localhost/", 200, L"Content-Type: text/html", "<!DOCTYPE html>document"},
      {L"http://dosiris.localhost/locales/fr.json?v=2", 200, L"Content-Type: application/json",
       "{\"lang\":\"fr\"}"},
      {L"http://dosiris.localhost/locales/de.json", 200, L"Content-Type: text/html", "<!DOCTYPE html>document"},
      // Outside the origin nothing is served from the table, and nothing goes to the network.
      {L"http://dosiris.localhost.example.com/index.html", 404, L"", ""},
  };
  for (const auto& c : cases) {
    std::optional<dosiris::PlanAtStart> no_plan;
    const WebResponse answer = respond(table, origin, no_plan, c.uri);
    EXPECT_EQ(answer.status, c.status) << narrow(c.uri);
    EXPECT_EQ(answer.headers, c.headers) << narrow(c.uri);
    EXPECT_EQ(text(answer.body), c.body) << narrow(c.uri);
    EXPECT_EQ(answer.headers.find(L"Content-Security-Policy"), std::wstring::npos);
  }
}

TEST(Respond, NotFoundWhenNothingAnswers) {
  const std::string garbage = "\x1b\xff\x00not brotli";
  const std::vector<EmbeddedFile> corrupt{{"/index.html", "text/html", garbage}};
  std::optional<dosiris::PlanAtStart> no_plan;
  const WebResponse answer = respond(corrupt, origin, no_plan, L"http://dosiris.localhost/");
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.reason, L"Not Found");
  EXPECT_TRUE(answer.body.empty());
}

TEST(Respond, HandsThePlanNamedAtStartOverOnce) {
  const std::string document = compress("<!DOCTYPE html>document");
  const std::vector<EmbeddedFile> table{{"/index.html", "text/html", document}};
  const std::wstring address = L"http://dosiris.localhost/plan-at-start";

  std::optional<dosiris::PlanAtStart> plan = dosiris::PlanAtStart{.bytes = std::vector<unsigned char>{'{', '}'}};
  const WebResponse first = respond(table, origin, plan, address);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.headers, L"Content-Type: application/x-dosiris-plan");
  EXPECT_EQ(text(first.body), "{}");
  const WebResponse second = respond(table, origin, plan, address);
  EXPECT_EQ(second.status, 404);  // not the document: the page must not take it for a plan
  EXPECT_TRUE(second.body.empty());

  std::optional<dosiris::PlanAtStart> unreadable = dosiris::PlanAtStart{};
  const WebResponse failed = respond(table, origin, unreadable, address);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.reason, L"Internal Server Error");

  // Other paths leave a pending plan alone.
  std::optional<dosiris::PlanAtStart> pending = dosiris::PlanAtStart{.bytes = std::vector<unsigned char>{}};
  EXPECT_EQ(respond(table, origin, pending, L"http://dosiris.localhost/").status, 200);
  EXPECT_TRUE(pending.has_value());
}

TEST(Respond, RecoveryRequestsReachTheWindowsCopyWithTheirMethodAndBody) {
  const auto folder = std::filesystem::temp_directory_path() / "dosiris-glue-recovery";
  std::filesystem::remove_all(folder);
  {
    dosiris::RecoveryStore store(folder, "1-glue");
    dosiris::RecoveryWindow window{.key = "w1"};
    const std::string body = "{\"plan\":1}";
    const std::vector<unsigned char> bytes(body.begin(), body.end());
    const auto written = respond_recovery(&store, window, origin, L"http://dosiris.localhost/recovery/own", "POST", bytes);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->status, 200);
    std::ifstream in(store.copy_path("w1"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), body);
    // A copy that cannot be written says why, with its status and reason.
    const std::vector<unsigned char> huge(dosiris::max_recovery_bytes + 1, 'x');
    const auto refused = respond_recovery(&store, window, origin, L"http://dosiris.localhost/recovery/own", "POST", huge);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 507);
    EXPECT_EQ(refused->reason, L"Insufficient Storage");
    // Every other address is left to respond(), and nothing outside the origin is answered.
    EXPECT_FALSE(respond_recovery(&store, window, origin, L"http://dosiris.localhost/index.html", "GET", {}).has_value());
    EXPECT_FALSE(respond_recovery(&store, window, origin, L"https://example.com/recovery/own", "POST", bytes).has_value());
  }
  std::filesystem::remove_all(folder);
}

TEST(Respond, ServesTheRealTable) {
  const auto table = dosiris::embedded_files();
  std::optional<dosiris::PlanAtStart> no_plan;
  const auto respond_real = [&](std::wstring_view uri) { return respond(table, origin, no_plan, uri); };
  const auto context = dosiris::build_app_context();
  const WebResponse root = respond_real(start_address(context.private_origin, context.window));
  EXPECT_EQ(root.status, 200);
  EXPECT_EQ(root.headers, L"Content-Type: text/html");
  EXPECT_NE(text(root.body).find("<html"), std::string::npos);
  const WebResponse logo = respond_real(L"http://dosiris.localhost/img/logo.jpg");
  EXPECT_EQ(logo.headers, L"Content-Type: image/jpeg");
  const WebResponse module = respond_real(L"http://dosiris.localhost/scripts/app.js");
  EXPECT_EQ(module.headers, L"Content-Type: text/javascript");
}

TEST(Navigation, StaysOnThePrivateOrigin) {
  const std::vector<std::pair<std::wstring, bool>> cases{
      {L"http://dosiris.localhost/", true},
      {L"http://dosiris.localhost/index.html#calc", true},
      {L"http://dosiris.localhost", true},
      {L"http://dosiris.localhost.example.com/", false},
      {L"http://dosiris.localhost:8080/", false},
      {L"http://dosiris.localhost@example.com/", false},
      {L"https://dosiris.localhost/", false},
      {L"http://localhost/", false},
      {L"file:///C:/Users/me/report.csv", false},  // a dropped file
      {L"data:text/html,<h1>x</h1>", false},
      {L"javascript:alert(1)", false},
      {L"about:blank", false},
      {L"https://example.com/", false},
      {L"", false},
  };
  for (const auto& [uri, allowed] : cases) EXPECT_EQ(navigation_allowed(origin, uri), allowed) << narrow(uri);
}

TEST(Navigation, ShippedWindowStartsOnTheDocumentWithoutZoom) {
  const auto context = dosiris::build_app_context();
  EXPECT_EQ(start_address(context.private_origin, context.window), L"http://dosiris.localhost/index.html");
  EXPECT_EQ(private_origin_filter(context.private_origin), L"http://dosiris.localhost/*");
  const WebViewSettings settings = settings_for(context.window);
  EXPECT_FALSE(settings.zoom_control);
  EXPECT_FALSE(settings.dev_tools);
  // Whether the page may take a dropped file is the window's setting; a file that lands outside
  // a drop target is a navigation, refused above either way.
  EXPECT_EQ(settings.external_drop, context.window.file_drop);
}

TEST(Window, ContentSizeFollowsTheMonitorScale) {
  const auto at = [](UINT dpi) { return physical_content_size(1280, 800, dpi); };
  EXPECT_EQ(at(96).cx, 1280);
  EXPECT_EQ(at(96).cy, 800);
  EXPECT_EQ(at(144).cx, 1920);  // 150 %
  EXPECT_EQ(at(144).cy, 1200);
  EXPECT_EQ(at(120).cx, 1600);  // 125 %
}

TEST(Profile, FolderNamedByTheIdentifierUnderLocalAppData) {
  EXPECT_EQ(profile_folder(L"C:\\Users\\ann\\AppData\\Local", "com.dosiris.desktop").wstring(),
            L"C:\\Users\\ann\\AppData\\Local\\com.dosiris.desktop");
  const auto folder = user_profile_folder("com.dosiris.desktop");
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_EQ(folder->filename().wstring(), L"com.dosiris.desktop");
}

// ---- the runtime check --------------------------------------------------------------------

HRESULT STDAPICALLTYPE no_runtime(PCWSTR, LPWSTR* version) {
  *version = nullptr;
  return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}
HRESULT STDAPICALLTYPE empty_answer(PCWSTR, LPWSTR* version) {
  *version = nullptr;
  return S_OK;
}
HRESULT STDAPICALLTYPE runtime_131(PCWSTR, LPWSTR* version) {
  constexpr wchar_t text[] = L"131.0.2903.40";
  *version = static_cast<wchar_t*>(CoTaskMemAlloc(sizeof text));
  std::copy(std::begin(text), std::end(text), *version);
  return S_OK;
}

TEST(RuntimeCheck, AFailedOrEmptyVersionQueryMeansNoRuntime) {
  const auto missing = installed_runtime_version(&no_runtime);
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("0x80070002"), std::string::npos) << missing.error();
  EXPECT_FALSE(installed_runtime_version(&empty_answer).has_value());
  EXPECT_EQ(installed_runtime_version(&runtime_131), L"131.0.2903.40");
  EXPECT_TRUE(means_runtime_missing(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  EXPECT_FALSE(means_runtime_missing(E_ACCESSDENIED));
}

TEST(RuntimeCheck, TheShippedLoaderFindsNoRuntimeHere) {
  const auto loader = load_webview2_loader(DOSIRIS_WEBVIEW2_LOADER_DIR);
  ASSERT_TRUE(loader.has_value()) << loader.error();
  EXPECT_NE(loader->create_environment, nullptr);
  EXPECT_FALSE(installed_runtime_version(loader->get_browser_version).has_value());
}

TEST(RuntimeCheck, AMissingLoaderIsAnErrorNamingIt) {
  const auto loader = load_webview2_loader(DOSIRIS_FRONTEND_DIST_DIR);
  ASSERT_FALSE(loader.has_value());
  EXPECT_NE(loader.error().find("WebView2Loader.dll"), std::string::npos) << loader.error();
}

// ---- the runtime-missing dialog ----------------------------------------------------------------

TEST(RuntimeMissingDialog, TextsTitleIconButtonAndCancel) {
  EXPECT_EQ(runtime_missing_title(), L"Error");
  EXPECT_EQ(runtime_missing_content(),
            L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from "
            L"<A HREF=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/#download-section\">"
            L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/#download-section</A>\n\n"
            L"You may have it installed on another user account, but it is not available for this one.");
  const std::wstring title = runtime_missing_title();
  const std::wstring content = runtime_missing_content();
  const LinkOpener opener = [](std::wstring_view) {};
  const TASKDIALOGCONFIG config = runtime_missing_dialog_config(title, content, opener);
  EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
  EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
  EXPECT_TRUE(config.dwFlags & TDF_ALLOW_DIALOG_CANCELLATION);
  EXPECT_TRUE(config.dwFlags & TDF_ENABLE_HYPERLINKS);
  EXPECT_EQ(config.cButtons, 0u);
}

TEST(RuntimeMissingDialog, ALinkClickGoesToTheOpenerAndNothingElseDoes) {
  std::vector<std::wstring> opened;
  const LinkOpener opener = [&](std::wstring_view address) { opened.emplace_back(address); };
  const auto data = reinterpret_cast<LONG_PTR>(&opener);
  const std::wstring address(runtime_download_page);
  const auto link = reinterpret_cast<LPARAM>(address.c_str());
  EXPECT_EQ(runtime_missing_dialog_callback(nullptr, TDN_HYPERLINK_CLICKED, 0, link, data), S_OK);
  EXPECT_EQ(runtime_missing_dialog_callback(nullptr, TDN_BUTTON_CLICKED, IDOK, 0, data), S_OK);
  EXPECT_EQ(runtime_missing_dialog_callback(nullptr, TDN_CREATED, 0, 0, data), S_OK);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), address);
}

// ---- the COM handle ------------------------------------------------------------------------------

struct CountedObject final : IUnknown {
  ULONG references = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST(ComPtr, OwnsExactlyOneReferencePerHandle) {
  CountedObject object;
  {
    auto owner = ComPtr<IUnknown>::adopt(&object);
    EXPECT_EQ(object.references, 1u);
    auto copy = owner;
    EXPECT_EQ(object.references, 2u);
    auto moved = std::move(copy);
    EXPECT_EQ(object.references, 2u);
    EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
    auto borrowed = ComPtr<IUnknown>::retain(&object);
    EXPECT_EQ(object.references, 3u);
    borrowed.reset();
    EXPECT_EQ(object.references, 2u);
    EXPECT_FALSE(owner.query<ICoreWebView2Controller4>());
  }
  EXPECT_EQ(object.references, 0u);
}

TEST(Callback, AnswersForItsInterfaceAndDiesWithItsLastReference) {
  const auto alive = std::make_shared<int>(0);
  using Handler = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                           ICoreWebView2NewWindowRequestedEventArgs*>;
  {
    const auto handler = Handler::make([alive](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*) {
      ++*alive;
      return S_OK;
    });
    EXPECT_EQ(alive.use_count(), 2);
    EXPECT_EQ(handler->Invoke(nullptr, nullptr), S_OK);
    EXPECT_EQ(*alive, 1);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
    ComPtr<ICoreWebView2Controller4> other;
    EXPECT_EQ(handler->QueryInterface(__uuidof(ICoreWebView2Controller4), reinterpret_cast<void**>(other.put())),
              E_NOINTERFACE);
    EXPECT_FALSE(other);
  }
  EXPECT_EQ(alive.use_count(), 1);
}

TEST(CloseQuestion, AsksUnlessThePageSaysPlainlyNothingIsUnsaved) {
  const std::vector<std::tuple<HRESULT, std::wstring, bool>> cases{
      {S_OK, L"false", false},
      {S_OK, L"true", true},
      {S_OK, L"null", true},  // the script threw
      {S_OK, L"", true},
      {S_OK, L"\"false\"", true},
      {E_FAIL, L"false", true},  // the page could not be asked
  };
  for (const auto& [result, json, asks] : cases) {
    EXPECT_EQ(page_answer_needs_question(result, json), asks) << narrow(json);
  }
}

TEST(CloseQuestion, FollowsTheInterfaceLanguage) {
  const std::vector<std::pair<LANGID, dosiris::HostLanguage>> cases{
      {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN), dosiris::HostLanguage::french},
      {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), dosiris::HostLanguage::french},
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), dosiris::HostLanguage::chinese},
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), dosiris::HostLanguage::chinese},
      {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), dosiris::HostLanguage::english},
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), dosiris::HostLanguage::english},
  };
  for (const auto& [ui_language, language] : cases) EXPECT_EQ(host_language_of(ui_language), language) << ui_language;
}

// The question speaks the page's language when the page's answer names it, else the interface's.
TEST(CloseQuestion, SpeaksThePagesLanguage) {
  const LANGID english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  const LANGID french = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);
  const std::vector<std::tuple<HRESULT, std::wstring_view, LANGID, dosiris::HostLanguage>> cases{
      {S_OK, L"\"fr\"", english, dosiris::HostLanguage::french},
      {S_OK, L"\"zh-Hans\"", french, dosiris::HostLanguage::chinese},
      {S_OK, L"\"en\"", french, dosiris::HostLanguage::english},
      {S_OK, L"true", french, dosiris::HostLanguage::french},
      {E_FAIL, L"\"fr\"", english, dosiris::HostLanguage::english},
  };
  for (const auto& [result, json, ui_language, language] : cases) {
    EXPECT_EQ(question_language(result, json, ui_language), language) << narrow(json);
  }
}

// A file name outside the ANSI code page (accents with Han characters fit in no single one).
TEST(PlanArgument, WideFileNameIsRead) {
  const auto folder = std::filesystem::temp_directory_path() / L"dosiris-plan-argument";
  std::filesystem::create_directories(folder);
  const auto plan = folder / L"R\u00e9a \u5f20 plan.dosiris";
  std::ofstream(plan, std::ios::binary) << "{\"format\":\"dosiris-plan\"}";
  const std::wstring name = plan.wstring();
  const std::array<const wchar_t*, 2> arguments{name.c_str(), L"--ignored"};
  const auto read = dosiris::read_plan_argument(arguments);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(read && read->bytes);
  EXPECT_EQ(std::string(read->bytes->begin(), read->bytes->end()), "{\"format\":\"dosiris-plan\"}");
}

}  // namespace
