// GUI: the control's image (an animation player filled from an animation or a texture
// resource), its playback and sound effects.
#include "engine/anim_player.h"
#include "engine/resource_manager.h"
#include "engine/sound.h"
#include "ui/gui/gui.h"
#include "ui/gui/gui_data.h"

bool GUI::SetAnimation(const char* animation, int first, int count, bool resize) {
  ResourceManager* manager = ResourceManager::Instance();
  // The resource is checked before GetAnimPlayer creates a player, because the Create variants
  // below refuse a control that already has one. A missing resource therefore leaves a new control
  // free for another attempt.
  if (manager == nullptr || GetResource(RES_ANIMATION, animation) == 0) return false;
  AnimPlayer* player = GetAnimPlayer();
  // As unsigned numbers: a negative first lies past every animation, a negative count is
  // larger than any frame count and so stands for all frames.
  if (!manager->BuildAnimPlayer(player, animation, static_cast<std::uint32_t>(first),
                                static_cast<std::uint32_t>(count))) {
    return false;
  }
  // The image's size is known only after the build. Slot 9 may still change or refuse the resize,
  // which does not make this call fail.
  if (resize) SetSize(player->width(), player->height());
  // Recorded only on success; slot 3 later receives it with the creation parameter.
  d_->params.imageKind = GUIIMG_ANIMATION;
  return true;
}

bool GUI::SetTextureImage(const char* texture, int x, int y, int width, int height, int offsetX, int offsetY,
                          std::uint8_t alpha, bool resize) {
  ResourceManager* manager = ResourceManager::Instance();
  if (manager == nullptr || GetResource(RES_TEXTURE, texture) == 0) return false;
  AnimPlayer* player = GetAnimPlayer();
  if (!manager->BuildTexturePlayer(player, texture, x, y, width, height, offsetX, offsetY, alpha)) return false;
  if (resize) SetSize(player->width(), player->height());
  d_->params.imageKind = GUIIMG_TEXTURE;
  return true;
}

bool GUI::CreateWithAnimation(const char* name, const char* animation, int first, int count, int width, int height,
                              GUI* owner, std::uint32_t parameter) {
  // The image is loaded before Create because its size fills in missing dimensions: width 0 and
  // height 40 with a 64 by 32 image create a 64 by 40 control. Resizing is off since Create sets
  // the size itself.
  if (d_->player != nullptr || !SetAnimation(animation, first, count, false)) return false;
  return Create(name, width < 1 ? d_->player->width() : width, height < 1 ? d_->player->height() : height, owner,
                parameter);
}

bool GUI::CreateFromAnimation(const char* name, const char* animation, int width, int height, GUI* owner,
                              std::uint32_t parameter) {
  // First 0 with count 0 selects all frames.
  return CreateWithAnimation(name, animation, 0, 0, width, height, owner, parameter);
}

bool GUI::CreateFromTexture(const char* name, const char* texture, int x, int y, int width, int height, GUI* owner,
                            std::uint32_t parameter) {
  // Width and height choose the part cut from the texture; the control then takes the size of the
  // resulting image.
  if (d_->player != nullptr || !SetTextureImage(texture, x, y, width, height, 0, 0, 255, false)) return false;
  return Create(name, d_->player->width(), d_->player->height(), owner, parameter);
}

void GUI::SetFrame(int index, bool silent, bool force) {
  if (d_->player != nullptr) d_->player->SetFrame(index, silent ? 1 : 0, force ? 1 : 0);
}

void GUI::PlayAnimation(int loops, int step, bool silent) {
  if (d_->player != nullptr) d_->player->Restart(loops, step, silent ? 1 : 0);
}

void GUI::SetAnimationLoop(int loops, int step, bool silent) {
  // OnUpdate ticks the player while its loop count is not zero. Stopping with 0 therefore ends the
  // ticks without reaching OnAnimationEnd.
  if (d_->player != nullptr) d_->player->Play(loops, step, silent ? 1 : 0);
}

// 0 stands both for the first frame and for a control without an image; GetFrameCount tells the
// two apart.
int GUI::GetFrame() const { return d_->player != nullptr ? d_->player->index() : 0; }

std::uint32_t GUI::GetFrameCount() const { return d_->player != nullptr ? d_->player->GetItemCount() : 0; }

const AnimFrameItem* GUI::GetFrameInfo(std::uint32_t index) const {
  return d_->player != nullptr ? d_->player->GetItem(index) : nullptr;
}

int GUI::GetImageWidth() const { return d_->player != nullptr ? d_->player->width() : 0; }

int GUI::GetImageHeight() const { return d_->player != nullptr ? d_->player->height() : 0; }

std::uint32_t GUI::PlaySound(const char* effect, int volume, int pan, float rate, bool loop) {
  // Tested first, so a silenced window does not even look up the effect.
  if (IsSoundOff()) return 0;
  auto sample = static_cast<HSAMPLE>(GetResource(RES_EFFECT, effect));
  if (sample == 0) return 0;
  return PlayEffect(sample, volume, pan, rate, loop ? 1 : 0);
}
