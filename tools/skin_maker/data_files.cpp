/*
 * Builds the skin's text data as strings: a settings file, the level and title tables, the voice
 * phrase list, a word list and the opening page of the chat view. Nothing is written to disk here.
 * The tables at the top supply the content, and EmoteXml joins each phrase to the names that
 * VoiceResName and PhraseMovieName make from the same indexes. The XML and the page declare GBK,
 * so the string literals must compile to GBK bytes.
 */
#include "tools/skin_maker/data_files.h"

#include <cstdio>
#include <iterator>

namespace skin {
namespace {

// Element names of the voice sets, in set order.
const char* const kSetElements[kVoiceSets] = {"fangyan_man", "fangyan_woman", "normal_man", "normal_woman"};
// Parallel to kSetElements: the same index must mean the same set in both.
const char* const kSetPrefixes[kVoiceSets] = {"vdm", "vdw", "vnm", "vnw"};

const char* const kDialectPhrases[kPhrasesPerSet] = {
    "各位老铁，整一把！", "磨磨蹭蹭嘞，快些儿！", "这牌硬气得很！",   "莫慌，稳起！",
    "哎哟，手气背咯。",   "安逸，再来一盘！",     "你这是要上天哦！", "跟到跟到，怕啥子！",
    "今儿个赢定了！",     "歇口气儿，马上回来。", "巴适得很！",       "走咯，明儿见！"};

const char* const kNormalPhrases[kPhrasesPerSet] = {
    "大家好，祝各位好运！", "请快一点出牌吧。", "这把我跟定了！",   "好牌，佩服佩服！",
    "别急，让我想一想。",   "网络有点慢，请稍等。", "今天手气真不错！", "输赢都是开心事。",
    "再来一局怎么样？",     "我先离开一会儿。", "谢谢大家，玩得很开心！", "下次再见！"};

// One step of a ladder. Rows must stand in rising order of bound, as Rows writes them out
// unsorted.
struct Row {
  long long bound;
  const char* name;
};

// Points: a row's bound is the first score that no longer belongs to it.
constexpr Row kLevels[] = {{100, "新手上路"},   {300, "初窥门径"},   {800, "小有名气"},   {2000, "渐入佳境"},
                           {5000, "牌桌常客"},  {10000, "技艺精湛"}, {20000, "出类拔萃"}, {50000, "一代高手"},
                           {100000, "牌坛宗师"}, {200000, "传奇人物"}};
// Wealth.
constexpr Row kTitles[] = {{1000, "布衣"},     {10000, "伙计"},    {50000, "掌柜"},     {200000, "东家"},
                           {1000000, "富商"},  {5000000, "财主"},  {20000000, "巨贾"},  {100000000, "首富"}};

// Both tables hold "lv" rows; only the bound's attribute differs.
std::string Rows(const char* boundAttribute, const Row* rows, std::size_t count) {
  std::string xml;
  for (std::size_t i = 0; i < count; ++i) {
    // Names go in as they are, without escaping, so they must not contain quotes, ampersands or
    // angle brackets.
    xml += std::string("    <lv ") + boundAttribute + "=\"" + std::to_string(rows[i].bound) + "\" dw=\"" +
           rows[i].name + "\"/>\n";
  }
  return xml;
}

}  // namespace

std::string VoiceResName(int set, int phrase) {
  char name[16];
  // Phrases count from 0 but names from 01: set 2, phrase 0 gives "vnm01". The set is not checked
  // and must be below kVoiceSets.
  std::snprintf(name, sizeof name, "%s%02d", kSetPrefixes[set], phrase + 1);
  return name;
}

std::string PhraseMovieName(int phrase) {
  char name[32];
  // Takes no set, so phrase 0 of every set shares "Emote\say01.swf".
  std::snprintf(name, sizeof name, "Emote\\say%02d.swf", phrase + 1);
  return name;
}

std::string ConfigIni() {
  return "; 游戏客户端配置\r\n"
         "[WEB]\r\n"
         "; 广告页地址，留空时显示空白页\r\n"
         "ADURL=about:blank\r\n";
}

std::string GameLevelXml() {
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
         "<!-- 等级：积分达到 jf 时升入下一级；职位：财富达到 yz 时升入下一级 -->\n"
         "<level>\n" +
         Rows("jf", kLevels, std::size(kLevels)) + "</level>\n<zhiwei>\n" +
         Rows("yz", kTitles, std::size(kTitles)) + "</zhiwei>\n";
}

std::string EmoteXml() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";
  for (int set = 0; set < kVoiceSets; ++set) {
    // Sets 0 and 1 are the dialect ones; reordering kSetElements means changing this test too.
    const char* const* phrases = set < 2 ? kDialectPhrases : kNormalPhrases;
    xml += std::string("<") + kSetElements[set] + ">\n";
    for (int i = 0; i < kPhrasesPerSet; ++i) {
      xml += std::string("    <words say=\"") + phrases[i] + "\" ogg_res=\"" + VoiceResName(set, i) +
             "\" ani_res=\"" + PhraseMovieName(i) + "\"/>\n";
    }
    xml += std::string("</") + kSetElements[set] + ">\n";
  }
  return xml;
}

std::string SensitiveWords() { return "外挂，作弊器，刷分，\r\n代练，私服，木马，盗号，"; }

std::string ChatViewHtml() {
  return "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\n"
         "<style type=\"text/css\">\n"
         "body { margin: 4px; background-color: #f8f2e2; color: #282420; font-family: 宋体, sans-serif; "
         "font-size: 12px; line-height: 16px; word-wrap: break-word; }\n"
         "a { color: #2e6ec8; }\n"
         "</style>\n</head>\n<body>\n"
         "<FONT COLOR=\"#966400\">欢迎来到游戏大厅，祝您游戏愉快！</FONT><BR>\n";
}

}  // namespace skin
