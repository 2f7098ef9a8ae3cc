// Localization: tables, parameters, language switching, missing terms, the remembered
// language, and the shipped tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/event.h"
#include "engine/core/world.h"
#include "platform/json.h"
#include "platform/localization.h"
#include "platform/ui.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// A scratch folder removed at the end of the test.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the template has to live in a writable
    // named string and not in a temporary or a const one.
    std::string t = (fs::temp_directory_path() / "ms_loc_XXXXXX").string();
    path = mkdtemp(t.data());
  }
  // Tests declare the folder before the World, so the World is destroyed first and the folder is
  // still there while it shuts down.
  ~TempDir() { fs::remove_all(path); }
  // Writing to a path that already exists replaces the whole file. Tests use this to swap one of
  // LocContent's tables for their own.
  void Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((path / rel).parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // next line of a test reads it.
    std::ofstream(path / rel) << text;
  }
};

// Two small tables, English and Deutsch.
struct LocContent : TempDir {
  // The languages are listed with English first, and the order test depends on that. Deutsch has
  // no "Close", which gives the missing-term test its missing term.
  LocContent() {
    Write("Localization/languages.json",
          R"({"languages": ["English", "Deutsch"], "default": "English"})");
    Write("Localization/English.json",
          R"({"Coins": "{VALUE} coins", "Range": "{VALUE1} -> {VALUE2}", "Close": "Close"})");
    Write("Localization/Deutsch.json",
          R"({"Coins": "{VALUE} Münzen", "Range": "{VALUE1} → {VALUE2}"})");
  }
};

// Only the test of the remembered language passes a dataDir, because its Worlds must share one.
// The options hold just the path, so the TempDir has to outlive the World.
engine::WorldOptions Options(const TempDir& content, const std::string& dataDir = "") {
  engine::WorldOptions o;
  o.contentDir = content.path.string();
  o.dataDir = dataDir;
  return o;
}

TEST(LocalizationParams, ApplyParameters) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // VALUE is a prefix of VALUE1, so a name must match right up to its closing brace: "{VALUE1}"
  // gives "0.5" and never "51}".
  const std::map<std::string, std::string> params{{"VALUE", "5"}, {"VALUE1", "0.5"},
                                                   {"MAX", "(MAX)"}};
  // Whatever isn't a complete, known parameter stays as it was written. In "{{VALUE}}" only the
  // inner pair is replaced, so the outer braces remain around the 5.
  const Case cases[] = {
      {"{VALUE} coins", "5 coins"},
      {"{VALUE1} -> {VALUE}{MAX}", "0.5 -> 5(MAX)"},
      {"{VALUE}{VALUE}", "55"},
      {"{OTHER} stays", "{OTHER} stays"},
      {"{{VALUE}}", "{5}"},
      {"open {VALUE", "open {VALUE"},
      {"", ""},
      {"no braces", "no braces"},
  };
  for (const Case& c : cases) EXPECT_EQ(Localization::ApplyParameters(c.text, params), c.expect);
  EXPECT_EQ(Localization::ApplyParameters("{VALUE}", {}), "{VALUE}");
  // A value is not searched again for parameters.
  EXPECT_EQ(Localization::ApplyParameters("{A}", {{"A", "{B}"}, {"B", "x"}}), "{B}");
}

TEST(Localization, LoadsTheListedLanguagesInOrder) {
  LocContent content;
  engine::World world(Options(content));
  // Building a World doesn't read the tables. This would also fail if tables loaded by an earlier
  // test in the same process were still held.
  EXPECT_FALSE(Localization::SourcesLoaded());
  Localization::LoadSources();
  EXPECT_TRUE(Localization::SourcesLoaded());
  EXPECT_EQ(Localization::EnabledLanguages(), (std::vector<std::string>{"English", "Deutsch"}));
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(Localization::GetText("Close"), "Close");
  Localization::SetCurrentLanguage("Klingon");  // unknown: ignored
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  Localization::SetCurrentLanguage("Deutsch");
  // GetText and LocalizedString return the table's text with its placeholders intact; filling them
  // in is a separate step.
  EXPECT_EQ(Localization::GetText("Coins"), "{VALUE} Münzen");
  EXPECT_EQ((LocalizedString{"Range"}.ToString()), "{VALUE1} → {VALUE2}");
}

TEST(Localization, LocalizeFollowsTermParametersAndLanguage) {
  LocContent content;
  engine::World world(Options(content));
  GameObject* label = CreateObject("Coins");
  auto* text = label->AddComponent<Text>();
  auto* params = label->AddComponent<LocalizationParams>();
  auto* loc = label->AddComponent<Localize>();
  GameObject* sign = CreateObject("Sign");
  auto* worldText = sign->AddComponent<WorldText>();
  auto* signLoc = sign->AddComponent<Localize>();

  // LoadSources isn't called in this test, so the first lookup has to load the tables by itself.
  // No value is set yet, so the placeholder stays visible.
  loc->SetTerm("Coins");
  EXPECT_EQ(text->text, "{VALUE} coins");
  params->SetParameterValue("VALUE", "12");
  EXPECT_EQ(text->text, "12 coins");
  // With localize false the value is stored but the label isn't rewritten. Setting the same term
  // again must therefore re-apply it, even though the term hasn't changed, for the 30 to appear.
  params->SetParameterValue("VALUE", "30", /*localize=*/false);
  EXPECT_EQ(text->text, "12 coins");
  loc->SetTerm("Coins");
  EXPECT_EQ(text->text, "30 coins");
  signLoc->SetTerm("Range");
  EXPECT_EQ(worldText->text, "{VALUE1} -> {VALUE2}");

  int changes = 0;
  // This handler stays subscribed to the end of the test, so it is part of both subscriber counts
  // below and doesn't affect their difference.
  Localization::LanguageChanged().Add([&] { ++changes; });
  Localization::SetCurrentLanguage("Deutsch");  // every Localize re-applies at once
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(text->text, "30 Münzen");
  EXPECT_EQ(worldText->text, "{VALUE1} → {VALUE2}");
  Localization::SetCurrentLanguage("Deutsch");  // no change, no event
  EXPECT_EQ(changes, 1);

  // A destroyed Localize no longer follows the language.
  const int subscribers = Localization::LanguageChanged().Count();
  Destroy(signLoc);
  world.RunFrame(1 / 30.f);
  EXPECT_EQ(Localization::LanguageChanged().Count(), subscribers - 1);
  // No table contains "kept", so a Localize that was still subscribed would give itself away by
  // overwriting it with "{VALUE1} -> {VALUE2}".
  worldText->text = "kept";
  Localization::SetCurrentLanguage("English");
  EXPECT_EQ(worldText->text, "kept");
  EXPECT_EQ(text->text, "30 coins");
}

// A parameter given as a term ("{VALUE} is clean!" with a sector's name) is looked up again
// whenever the text is applied, so it follows the language; a term one language lacks shows
// its fallback there, without a warning line.
TEST(Localization, TermParametersFollowTheLanguage) {
  LocContent content;
  // Both tables are replaced before the World exists, so the small default ones are never loaded
  // here. "Pond" is left out of Deutsch on purpose to reach the fallback.
  content.Write("Localization/English.json",
                R"({"Clean": "{VALUE} is clean!", "Lawn": "Front lawn", "Pond": "Pond"})");
  content.Write("Localization/Deutsch.json", R"({"Clean": "{VALUE} ist sauber!", "Lawn": "Vorgarten"})");
  engine::World world(Options(content));
  GameObject* label = CreateObject("Title");
  auto* text = label->AddComponent<Text>();
  auto* params = label->AddComponent<LocalizationParams>();
  auto* loc = label->AddComponent<Localize>();
  loc->SetTerm("Clean");
  // The arguments are the parameter, the term and the fallback. Setting them rewrites the label at
  // once, and the table's "Front lawn" wins over the fallback "lawn".
  params->SetParameterTerm("VALUE", "Lawn", "lawn");
  EXPECT_EQ(text->text, "Front lawn is clean!");
  Localization::SetCurrentLanguage("Deutsch");
  EXPECT_EQ(text->text, "Vorgarten ist sauber!");

  testing::internal::CaptureStderr();
  params->SetParameterTerm("VALUE", "Pond", "the pond");
  EXPECT_EQ(text->text, "the pond ist sauber!");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The parameter still holds the term and not the fallback it last showed, so English finds
  // "Pond" again.
  Localization::SetCurrentLanguage("English");
  EXPECT_EQ(text->text, "Pond is clean!");

  // A plain value replaces the term: it no longer changes with the language.
  params->SetParameterValue("VALUE", "Porch");
  Localization::SetCurrentLanguage("Deutsch");
  EXPECT_EQ(text->text, "Porch ist sauber!");
}

TEST(Localization, TemplateBuiltLocalizeAppliesOnCreate) {
  LocContent content;
  engine::World world(Options(content));
  // OnCreate waits until EndBuild, so the order in which components are added doesn't matter.
  // SetTerm only has to keep the term while there is no Text to write to.
  world.BeginBuild();
  GameObject* o = CreateObject("Close");
  auto* loc = o->AddComponent<Localize>();
  loc->SetTerm("Close");  // its Text does not exist yet
  auto* text = o->AddComponent<Text>();
  world.EndBuild();  // OnCreate applies with the whole object in place
  EXPECT_EQ(text->text, "Close");
}

TEST(Localization, MissingTermShowsTheTermAndWarnsOncePerLanguage) {
  LocContent content;
  engine::World world(Options(content));
  // Every line on stderr is counted below, including any from loading the tables, so one stray
  // message would break the expected three.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Localization::GetText("Close"), "Close");
  Localization::SetCurrentLanguage("Deutsch");
  EXPECT_EQ(Localization::GetText("Close"), "Close");  // not in the Deutsch table
  EXPECT_EQ(Localization::GetText("Close"), "Close");
  EXPECT_EQ(Localization::GetText("Nowhere"), "Nowhere");
  Localization::SetCurrentLanguage("English");
  EXPECT_EQ(Localization::GetText("Nowhere"), "Nowhere");
  EXPECT_EQ(Localization::GetText("Nowhere"), "Nowhere");
  const std::string err = testing::internal::GetCapturedStderr();
  // The set drops repeated lines while count keeps them, so three in both means three different
  // warnings with none repeated.
  std::set<std::string> lines;
  size_t count = 0, at = 0, nl;
  while ((nl = err.find('\n', at)) != std::string::npos) {
    lines.insert(err.substr(at, nl - at));
    ++count;
    at = nl + 1;
  }
  EXPECT_EQ(count, 3u) << err;  // (Deutsch, Close), (Deutsch, Nowhere), (English, Nowhere)
  EXPECT_EQ(lines.size(), 3u) << err;
  EXPECT_NE(err.find("Close"), std::string::npos);
  EXPECT_NE(err.find("Deutsch"), std::string::npos);
}

TEST(Localization, ChosenLanguageIsRememberedBetweenRuns) {
  LocContent content;
  // The data folder outlives all three Worlds. Each inner block ends one World before the next
  // begins, as separate runs would, so the choice can only travel through this folder.
  TempDir data;
  {
    engine::World first(Options(content, data.path.string()));
    Localization::LoadSources();
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    Localization::SetCurrentLanguage("Deutsch");
  }
  {
    engine::World second(Options(content, data.path.string()));
    Localization::LoadSources();
    EXPECT_EQ(Localization::CurrentLanguage(), "Deutsch");
  }
  // A remembered language that is no longer listed falls back to the default.
  content.Write("Localization/languages.json",
                R"({"languages": ["English"], "default": "English"})");
  {
    engine::World third(Options(content, data.path.string()));
    Localization::LoadSources();
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
  }
}

TEST(Localization, BadFilesAreContentErrors) {
  struct Case {
    const char* file;
    const char* text;
    const char* where;  // expected in the message
  };
  // Each row spoils one file of a fresh LocContent. A wrong value is reported by its path inside
  // the JSON, such as "/Close" for a number in place of text, a syntax error by its file name, and
  // a listed language without a table by the language's name.
  const Case cases[] = {
      {"Localization/English.json", R"({"Close": 3})", "/Close"},
      {"Localization/English.json", R"({"Close": "Close",)", "English.json"},
      {"Localization/languages.json", R"({"languages": ["English"], "default": "Elvish"})",
       "/default"},
      {"Localization/languages.json", R"({"languages": [], "default": "English"})",
       "/languages"},
      {"Localization/languages.json", R"({"languages": ["English", "Dutch"], "default": "English"})",
       "Dutch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LocContent content;
    content.Write(c.file, c.text);
    engine::World world(Options(content));
    try {
      Localization::LoadSources();
      ADD_FAILURE() << "loaded a bad table";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
    // A failed load must not count as loaded, even if some files were read before the bad one.
    EXPECT_FALSE(Localization::SourcesLoaded());
  }
}

// The shipped tables: every language has every term of the default language, and the
// named parameters of each text match the default's.
TEST(LocalizationContent, ShippedTablesAgree) {
  // The environment variable takes precedence over the content folder compiled into the test.
  const char* root = std::getenv("MS_CONTENT_DIR");
  const fs::path dir = fs::path(root ? root : MS_SOURCE_CONTENT_DIR) / "Localization";
  const Json list = ReadJsonFile((dir / "languages.json").string());
  const std::string def = list.at("default").get<std::string>();
  const Json base = ReadJsonFile((dir / (def + ".json")).string());
  // With an empty default table the loops below would have nothing to compare and would pass.
  ASSERT_FALSE(base.empty());
  // Collects each "{...}" with its braces. Being a set, it ignores order and repeats, so a
  // translation may move a parameter or use it twice, but not drop or rename one.
  auto paramsOf = [](const std::string& s) {
    std::set<std::string> out;
    for (size_t a = s.find('{'); a != std::string::npos; a = s.find('{', a + 1)) {
      size_t b = s.find('}', a);
      if (b != std::string::npos) out.insert(s.substr(a, b - a + 1));
    }
    return out;
  };
  for (const Json& l : list.at("languages")) {
    const std::string lang = l.get<std::string>();
    SCOPED_TRACE(lang);
    const Json table = ReadJsonFile((dir / (lang + ".json")).string());
    for (auto& [term, text] : base.items()) {
      // This stops the test at a missing term, because the lookup on the next line needs the term
      // to be there.
      ASSERT_TRUE(table.contains(term)) << term;
      EXPECT_EQ(paramsOf(table.at(term).get<std::string>()), paramsOf(text.get<std::string>()))
          << term;
    }
    // The reverse check finds terms that a translation has and the default language lacks.
    for (auto& [term, text] : table.items()) EXPECT_TRUE(base.contains(term)) << term;
  }
}

}  // namespace
}  // namespace ms
