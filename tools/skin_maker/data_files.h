// The program folder's data files, GBK text: "Config.ini", "GameLevel.xml", "Emote.xml",
// "Data\minganci.txt", "ChatView.html", and the quick phrases' voices and movies they name.
#pragma once
#include <string>
#include <vector>

namespace skin {

inline constexpr int kVoiceSets = 4;        // dialect man, dialect woman, normal man, normal woman
inline constexpr int kPhrasesPerSet = 12;   // two pages of the emote panel

// The effect resname of a phrase's voice, e.g. "vnm01".
std::string VoiceResName(int set, int phrase);
// The movie file of a phrase (the same for every set), relative to the program folder.
std::string PhraseMovieName(int phrase);

std::string ConfigIni();
std::string GameLevelXml();
std::string EmoteXml();
std::string SensitiveWords();
std::string ChatViewHtml();

}  // namespace skin
