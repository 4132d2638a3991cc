// The painters of the skin's pictures, one per resource (see skin_manifest.cpp).
#pragma once
#include "tools/skin_maker/raster.h"

namespace skin::art {

// Room frame.
void BackFill(Raster& r, int frame);
void AlphaFill(Raster& r, int frame);
void CenterLogo(Raster& r, int frame);
void ChatInput(Raster& r, int frame);
void TitleLeft(Raster& r, int frame);
void TitleCenter(Raster& r, int frame);
void TitleRight(Raster& r, int frame);
void GameAreaFrame(Raster& r, int part);
void PlayerListTop(Raster& r, int frame);
void PlayerListCenter(Raster& r, int frame);
void PlayerListBottom(Raster& r, int frame);
void AdFrame(Raster& r, int part);
void ChatViewFrame(Raster& r, int part);
void ButtonClose(Raster& r, int state);
void ButtonRestore(Raster& r, int state);
void ButtonMax(Raster& r, int state);
void ButtonMin(Raster& r, int state);
void ButtonPay(Raster& r, int state);
void ButtonShop(Raster& r, int state);
void ButtonHelp(Raster& r, int state);
void ButtonSetup(Raster& r, int state);
void ButtonSendChat(Raster& r, int state);
void ButtonEmote(Raster& r, int state);
void ButtonJoke(Raster& r, int state);
void EmoteDialectButton(Raster& r, int state);
void EmoteNormalButton(Raster& r, int state);
void EmoteBack(Raster& r, int frame);
void EmoteMoveBack(Raster& r, int frame);
void EmoteUpButton(Raster& r, int state);
void EmoteDownButton(Raster& r, int state);
void HorzScroll(Raster& r, int frame);
void VertScroll(Raster& r, int frame);
void ListHeaderL(Raster& r, int frame);
void ListHeaderM(Raster& r, int frame);
void ListHeaderR(Raster& r, int frame);

// Game table.
void GameImage(Raster& r, int frame);
void EndImage(Raster& r, int frame);
void GameFrameSheet(Raster& r, int frame);
void ScrollNumberStrip(Raster& r, int frame);
// Frame 0 is the back, 1 to 52 are four suits of thirteen from ace to king, 53 is the dark joker
// and 54 the red one with a gold centre. Frame must not be negative, as it leads to table indexes.
// The border follows the raster's size, but the pips and corner marks sit at fixed pixel offsets,
// so a change of card size needs those offsets changed too.
void CardFace(Raster& r, int frame);
// Denomination runs from 0 to 15 and directly indexes the colour and label tables, from "1" up to
// "50M"; it isn't range-checked. The disc takes its centre and radius from the width alone, while
// the label is centred in width and height, so the raster should be square.
void Chip(Raster& r, int denomination);
void WaitStartGame(Raster& r, int frame);
void ButtonStartGame(Raster& r, int state);
void ButtonFollow(Raster& r, int state);
void ButtonAllIn(Raster& r, int state);
void ButtonGiveUp(Raster& r, int state);
void ButtonRaise(Raster& r, int state);
void ButtonNumberDigit(Raster& r, int digit);
void GameNumberDigit(Raster& r, int digit);
void Number3Digit(Raster& r, int digit);
void Number2Digit(Raster& r, int digit);
void ClockDigit(Raster& r, int digit);
void PotBar(Raster& r, int frame);
void AllInBanner(Raster& r, int frame);
void AllInBurst(Raster& r, int frame);
void EndOkButton(Raster& r, int state);
void DialogOkButton(Raster& r, int state);
void DialogCancelButton(Raster& r, int state);
void CheckBox(Raster& r, int checked);

// The loading splash, 136 x 130.
void Splash(Raster& r, int frame);

}  // namespace skin::art
