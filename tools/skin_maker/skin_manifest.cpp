/*
 * Describes the skin's pictures and sounds as tables and turns the sounds' notes into samples.
 * Each picture row ties a resource to its frame size, frame count and painter function; nothing is
 * painted here. Sounds are lists of notes: BuildSounds joins fixed effects with generated phrase
 * voices, SkinSounds keeps the result, and Synthesize renders one list at kSoundRate. Pictures
 * name their pressed sound by text, so names must agree across both tables.
 */
#include "tools/skin_maker/skin_manifest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/skin_maker/art.h"
#include "tools/skin_maker/data_files.h"

namespace skin {
namespace {

using A = AnimForm;
using F = ImageFile;
// The one sound shared by the button pictures; every row that carries it has four frames. It must
// equal the name of an entry in BuildSounds, for the tables are tied by this text alone and
// nothing here checks it.
constexpr const char* kClick = "snd_click";

// name space, resname, frame w, h, frames, form, file, painter, wait, pressed sound, use
const std::vector<SkinImage> kImages = {
    // Room frame ("frame.*"): images are drawn at their size or tiled over the size the
    // layout gives; nine-part frames are top-left, top, top-right, left, centre, right,
    // bottom-left, bottom, bottom-right; buttons have the states normal, hover, pressed, disabled.
    {"frame", "backfill", 64, 64, 1, A::kXml, F::kPng, art::BackFill, 0, nullptr, "felt tiled over the window"},
    {"frame", "alphafill", 64, 64, 1, A::kXml, F::kPng, art::AlphaFill, 0, nullptr, "weave tiled over the felt"},
    {"frame", "centerlogo", 440, 300, 1, A::kXml, F::kPng, art::CenterLogo, 0, nullptr, "table marking, centred"},
    {"frame", "chatinput", 232, 60, 1, A::kXml, F::kPng, art::ChatInput, 0, nullptr, "behind the chat input"},
    {"frame", "titleleft", 240, 28, 1, A::kXml, F::kPng, art::TitleLeft, 0, nullptr, "title band, left"},
    {"frame", "titlecenter", 8, 28, 1, A::kXml, F::kPng, art::TitleCenter, 0, nullptr, "title band, tiled"},
    {"frame", "titleright", 240, 28, 1, A::kXml, F::kPng, art::TitleRight, 0, nullptr, "title band, right"},
    {"frame", "frame9gong", 14, 14, 9, A::kXml, F::kPng, art::GameAreaFrame, 0, nullptr, "rail around the game area"},
    {"frame", "playerlisttop", 232, 10, 1, A::kXml, F::kPng, art::PlayerListTop, 0, nullptr, "player list box, top"},
    {"frame", "playerlistcenter", 232, 8, 1, A::kXml, F::kPng, art::PlayerListCenter, 0, nullptr,
     "player list box, tiled"},
    {"frame", "playerlistbottom", 232, 10, 1, A::kXml, F::kPng, art::PlayerListBottom, 0, nullptr,
     "player list box, bottom"},
    {"frame", "ad", 10, 10, 9, A::kXml, F::kPng, art::AdFrame, 0, nullptr, "nine-part frame of the ad page"},
    {"frame", "chatview", 10, 10, 9, A::kXml, F::kPng, art::ChatViewFrame, 0, nullptr, "nine-part frame of the chat"},
    {"frame", "buttonclose", 24, 20, 4, A::kXml, F::kPng, art::ButtonClose, 0, kClick, "caption button"},
    {"frame", "buttonrestore", 24, 20, 4, A::kXml, F::kPng, art::ButtonRestore, 0, kClick, "caption button"},
    {"frame", "buttonmax", 24, 20, 4, A::kXml, F::kPng, art::ButtonMax, 0, kClick, "caption button"},
    {"frame", "buttonmin", 24, 20, 4, A::kXml, F::kPng, art::ButtonMin, 0, kClick, "caption button"},
    {"frame", "buttonpay", 24, 20, 4, A::kXml, F::kPng, art::ButtonPay, 0, kClick, "caption button"},
    {"frame", "buttonshop", 24, 20, 4, A::kXml, F::kPng, art::ButtonShop, 0, kClick, "caption button"},
    {"frame", "buttonhelp", 24, 20, 4, A::kXml, F::kPng, art::ButtonHelp, 0, kClick, "caption button"},
    {"frame", "buttonsetup", 24, 20, 4, A::kXml, F::kPng, art::ButtonSetup, 0, kClick, "caption button"},
    {"frame", "buttonsendchat", 44, 22, 4, A::kXml, F::kPng, art::ButtonSendChat, 0, kClick, "sends the chat line"},
    {"frame", "buttonemote", 44, 22, 4, A::kXml, F::kPng, art::ButtonEmote, 0, kClick, "emote button"},
    {"frame", "buttonjoke", 146, 18, 4, A::kXml, F::kPng, art::ButtonJoke, 0, kClick, "quick-phrase bar, captioned"},
    {"frame", "emotefybutton", 90, 25, 4, A::kXml, F::kPng, art::EmoteDialectButton, 0, kClick, "dialect voices"},
    {"frame", "emotenormalbutton", 90, 25, 4, A::kXml, F::kPng, art::EmoteNormalButton, 0, kClick,
     "standard voices"},
    {"frame", "emoteback", 180, 200, 1, A::kXml, F::kPng, art::EmoteBack, 0, nullptr, "quick-phrase panel"},
    {"frame", "emotemoveback", 8, 14, 1, A::kXml, F::kPng, art::EmoteMoveBack, 0, nullptr, "phrase highlight, tiled"},
    {"frame", "emoteupbutton", 20, 14, 4, A::kXml, F::kPng, art::EmoteUpButton, 0, kClick, "phrase page up"},
    {"frame", "emotedownbutton", 20, 14, 4, A::kXml, F::kPng, art::EmoteDownButton, 0, kClick, "phrase page down"},
    {"frame", "horzscroll", 14, 14, 13, A::kXml, F::kPng, art::HorzScroll, 0, nullptr,
     "scroll bar: back 0-3, thumb 4-7, forward 8-11, track 12"},
    {"frame", "vertscroll", 14, 14, 13, A::kXml, F::kPng, art::VertScroll, 0, nullptr,
     "scroll bar: back 0-3, thumb 4-7, forward 8-11, track 12"},
    {"frame", "ListHeaderL", 6, 20, 9, A::kXml, F::kPng, art::ListHeaderL, 0, nullptr,
     "first column header: state (normal, hover, pressed) x 3 + left, middle, right"},
    {"frame", "ListHeaderM", 6, 20, 9, A::kXml, F::kPng, art::ListHeaderM, 0, nullptr,
     "column header: state (normal, hover, pressed) x 3 + left, middle, right"},
    {"frame", "ListHeaderR", 6, 20, 9, A::kXml, F::kPng, art::ListHeaderR, 0, nullptr,
     "last column header: state (normal, hover, pressed) x 3 + left, middle, right"},

    // Game table ("PUBLIC").
    {"PUBLIC", "game_image", 576, 976, 1, A::kTextureOnly, F::kPng, art::GameImage, 0, nullptr,
     "sheet: side panels (388,729,32,104) (388,696,104,32), pile (163,846,133,122), ready (297,846,53,27), "
     "button areas (367,467,200,123) (426,730,81,122), all-in mark (274,396,62,23)"},
    {"PUBLIC", "endimage", 328, 284, 1, A::kTextureOnly, F::kPng, art::EndImage, 0, nullptr,
     "sheet: end panel (0,1,325,225), label caps (70,261,7,19) (163,261,7,19)"},
    {"PUBLIC", "game_frame", 296, 548, 1, A::kTextureOnly, F::kPng, art::GameFrameSheet, 0, nullptr,
     "sheet: dialog (0,407,294,139)"},
    {"PUBLIC", "ScrollNumber", 11, 143, 1, A::kTextureOnly, F::kPng, art::ScrollNumberStrip, 0, nullptr,
     "13-pixel cells from the top: 0, 9 .. 1, 0"},
    {"PUBLIC", "cardface", 72, 96, 55, A::kPacked, F::kZgf, art::CardFace, 0, nullptr,
     "0 back, rank + 13 x suit (diamonds, clubs, hearts, spades), 53 small joker, 54 big joker"},
    {"PUBLIC", "game_ante", 30, 30, 16, A::kXml, F::kPng, art::Chip, 0, nullptr, "chips 1 .. 50000000"},
    {"PUBLIC", "waitstartgame", 64, 64, 8, A::kXml, F::kPng, art::WaitStartGame, 3, nullptr, "waiting for a player"},
    {"PUBLIC", "buttonstartgame", 120, 44, 4, A::kXml, F::kPng, art::ButtonStartGame, 0, kClick, "start"},
    {"PUBLIC", "buttonfollow", 72, 30, 4, A::kXml, F::kPng, art::ButtonFollow, 0, kClick, "follow"},
    {"PUBLIC", "buttonallante", 72, 30, 4, A::kXml, F::kPng, art::ButtonAllIn, 0, kClick, "all in"},
    {"PUBLIC", "buttongiveup", 72, 30, 4, A::kXml, F::kPng, art::ButtonGiveUp, 0, kClick, "give up"},
    {"PUBLIC", "buttonaddante", 100, 30, 4, A::kXml, F::kPng, art::ButtonRaise, 0, kClick,
     "raise, its amount drawn over it"},
    {"PUBLIC", "buttonnumber", 10, 14, 10, A::kXml, F::kPng, art::ButtonNumberDigit, 0, nullptr, "digits 0-9"},
    {"PUBLIC", "gamenumber", 9, 13, 10, A::kXml, F::kPng, art::GameNumberDigit, 0, nullptr, "digits 0-9"},
    {"PUBLIC", "number3", 13, 9, 10, A::kXml, F::kPng, art::Number3Digit, 0, nullptr,
     "digits 0-9 turned clockwise, for a column read downwards"},
    {"PUBLIC", "number2", 13, 9, 10, A::kXml, F::kPng, art::Number2Digit, 0, nullptr,
     "digits 0-9 turned anticlockwise, for a column read upwards"},
    {"PUBLIC", "clocknumber", 20, 30, 10, A::kXml, F::kPng, art::ClockDigit, 0, nullptr, "turn clock digits 0-9"},
    {"PUBLIC", "game_table", 200, 52, 2, A::kXml, F::kPng, art::PotBar, 0, nullptr,
     "pot counter bar: 0 idle, 1 playing; digit k at (162 - 13k, 29)"},
    {"PUBLIC", "allante", 260, 90, 6, A::kXml, F::kPng, art::AllInBanner, 2, nullptr, "all-in banner, played once"},
    {"PUBLIC", "allante2", 200, 200, 8, A::kXml, F::kPng, art::AllInBurst, 1, nullptr, "all-in burst, played once"},
    {"PUBLIC", "dlgendbuttonok", 80, 28, 4, A::kXml, F::kPng, art::EndOkButton, 0, kClick, "end panel OK"},
    {"PUBLIC", "buttonok", 90, 30, 4, A::kXml, F::kPng, art::DialogOkButton, 0, kClick, "dialog OK"},
    {"PUBLIC", "buttoncancel", 90, 30, 4, A::kXml, F::kPng, art::DialogCancelButton, 0, kClick, "dialog cancel"},
    {"PUBLIC", "dlgpushbutton", 20, 20, 2, A::kXml, F::kPng, art::CheckBox, 0, nullptr, "check box: off, on"},
};

// Short forms for the note rows below, which read frequency in hertz, seconds, wave, volume and
// slide.
constexpr Wave S = Wave::kSine;
constexpr Wave Q = Wave::kSquare;
constexpr Wave T = Wave::kTriangle;
constexpr Wave N = Wave::kNoise;

// Pitches of the scale the tunes use.
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.25, G5 = 783.99, A5 = 880.0, C6 = 1046.5, E6 = 1318.5,
                 G4 = 392.0, E4 = 329.63, C4 = 261.63;

// Gives 60 sounds: 12 fixed effects, then 4 sets of 12 phrase voices. The fixed ones come first,
// in table order.
std::vector<SkinSound> BuildSounds() {
  // A frequency of 0 is a rest, as in the short pauses of the cards and chips sounds. Noise rows
  // carry a frequency of 1 merely to differ from a rest, since noise takes no pitch from it. Slide
  // is the ratio of end to start pitch: the click falls from 1800 towards 1800 * 0.6 = 1080.
  std::vector<SkinSound> sounds = {
      {"snd_click", {{1800, 0.025, T, 0.5, 0.6}}, "a button pressed"},
      {"snd_button", {{C6, 0.05, S, 0.5, 1}, {G5, 0.07, S, 0.4, 1}}, "the start button"},
      {"snd_start", {{C5, 0.09, T, 0.5, 1}, {E5, 0.09, T, 0.5, 1}, {G5, 0.16, T, 0.5, 1}}, "a game begins"},
      {"snd_cards", {{0, 0.005, N, 0, 1}, {1, 0.05, N, 0.45, 1}, {1, 0.04, N, 0.25, 1}}, "cards dealt"},
      {"snd_pass", {{G4, 0.08, S, 0.45, 0.8}, {E4, 0.14, S, 0.35, 0.8}}, "a player gives up"},
      {"snd_ante", {{2400, 0.03, T, 0.4, 0.9}, {0, 0.02, S, 0, 1}, {2100, 0.04, T, 0.35, 0.9}}, "chips bet"},
      {"snd_follow", {{1900, 0.04, T, 0.4, 0.9}}, "a player follows"},
      {"snd_m_quanya", {{110, 0.12, Q, 0.35, 1.3}, {146.8, 0.3, Q, 0.35, 1.1}}, "all in, male voice"},
      {"snd_w_quanya", {{330, 0.12, Q, 0.3, 1.3}, {440, 0.3, Q, 0.3, 1.1}}, "all in, female voice"},
      {"snd_win", {{C5, 0.08, T, 0.5, 1}, {E5, 0.08, T, 0.5, 1}, {G5, 0.08, T, 0.5, 1}, {C6, 0.25, T, 0.5, 1}},
       "the own player won"},
      {"snd_lost", {{G4, 0.14, S, 0.45, 1}, {E4, 0.14, S, 0.45, 1}, {C4, 0.3, S, 0.45, 0.95}}, "the own player lost"},
      {"snd_clock", {{E6, 0.03, S, 0.5, 1}}, "the last seconds of the turn clock"},
  };
  // Each quick phrase has a little tune of its own; men's sets are an octave lower.
  const double scale[] = {C5, D5, E5, G5, A5, C6};
  for (int set = 0; set < kVoiceSets; ++set) {
    // Relies on the order of the sets, in which man and woman alternate, so even numbers are the
    // men's. A change of that order must be followed here and in the next line.
    const double octave = set % 2 == 0 ? 0.5 : 1.0;
    // The first two sets are the dialect ones and get the triangle; the normal voices get the
    // softer sine.
    const Wave wave = set < 2 ? T : S;
    for (int phrase = 0; phrase < kPhrasesPerSet; ++phrase) {
      std::vector<Note> notes;
      // Three notes, two steps apart on the six-note scale and wrapped at its end: phrase 0 takes
      // steps 0, 2, 4 (C5, E5, A5), while phrase 5 takes 5, 1, 3 (C6, D5, G5). In a man's set the
      // frequencies are halved, so C5 sounds at 261.6.
      for (int k = 0; k < 3; ++k) notes.push_back({scale[(phrase + 2 * k) % 6] * octave, 0.11, wave, 0.45, 1});
      // The name comes from the same function the data files declare for phrase voices, so pack
      // and data files can agree on it without a second spelling.
      sounds.push_back({VoiceResName(set, phrase), notes, "a quick phrase's voice"});
    }
  }
  return sounds;
}

// One value of the wave at a phase counted in whole cycles, not radians. Values stay within -1 ..
// 1 before envelope and volume. The noise state belongs to the caller and moves on one step per
// noise sample; the other waves leave it alone.
double Sample(Wave wave, double phase, std::uint32_t& noise) {
  switch (wave) {
    case Wave::kSquare:
      // High for the first half of each cycle and low for the second, at 0.6 instead of full
      // height.
      return std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6;
    case Wave::kTriangle:
      // Runs from 1 at phase 0 through 0 at a quarter to -1 at the half, and back up again.
      return 4 * std::fabs(std::fmod(phase, 1.0) - 0.5) - 1;
    case Wave::kNoise:
      // A linear congruential step that counts on unsigned arithmetic wrapping at 32 bits.
      noise = noise * 1664525u + 1013904223u;
      // The low 8 bits, the least random of such a generator, are dropped. The remaining 24 bits
      // divided by 2^23 give 0 to just under 2, shifted to -1 .. 1.
      return static_cast<double>(noise >> 8) / (1u << 23) - 1;
    default:
      return std::sin(2 * M_PI * phase);
  }
}

}  // namespace

// The table is filled during static initialisation, so it should not be asked for from another
// file's static initialiser, which may run earlier.
const std::vector<SkinImage>& SkinImages() { return kImages; }

const std::vector<SkinSound>& SkinSounds() {
  // Built on the first call and then kept, so the returned reference stays valid and later calls
  // cost nothing.
  static const std::vector<SkinSound> sounds = BuildSounds();
  return sounds;
}

// Renders the notes one after another into a single mono track, with no overlap between them. An
// empty list gives no samples.
std::vector<std::int16_t> Synthesize(const std::vector<Note>& notes) {
  std::vector<std::int16_t> out;
  // A fixed seed makes the same notes give the same samples on each run. It is set once per sound,
  // so successive noise notes carry on the sequence instead of repeating it.
  std::uint32_t noise = 12345;
  for (const Note& note : notes) {
    // The fraction is cut off. A note too short for one sample adds nothing, and the loop with its
    // division by count is then never entered.
    const int count = static_cast<int>(note.seconds * kSoundRate);
    // Each note starts its wave afresh; the envelope is 0 at that moment, so the jump in phase is
    // not heard.
    double phase = 0;
    for (int i = 0; i < count; ++i) {
      // Progress through the note, from 0 to just below 1.
      const double t = static_cast<double>(i) / count;
      // The pitch glides by equal ratios, not equal steps: with slide 0.6 a note of 1800 has
      // reached about 1394 halfway. A slide of 1 holds it steady.
      const double frequency = note.frequency * std::pow(note.slide, t);
      // Adding up small steps keeps the wave continuous while the frequency changes; multiplying
      // the current frequency by the time would bend the pitch further than the slide asks.
      phase += frequency / kSoundRate;
      // Fades in over the first 4 milliseconds, since a sudden start would click.
      const double attack = std::min(1.0, i / (0.004 * kSoundRate));
      // The fall towards silence spans the whole note: halfway, 0.5 to the power 1.6 leaves about
      // 0.33. Joined notes thus meet near zero.
      const double envelope = attack * std::pow(1 - t, 1.6);
      // A rest still adds its samples, as zeros, and so keeps the timing; it does not advance the
      // noise.
      const double value = note.frequency == 0 ? 0 : Sample(note.wave, phase, noise) * envelope * note.volume;
      // The clamp guards against volumes above 1, and the factor 32000 stays below the 16-bit
      // limit of 32767.
      out.push_back(static_cast<std::int16_t>(std::clamp(value, -1.0, 1.0) * 32000));
    }
  }
  return out;
}

}  // namespace skin
