// The background tune: one player for the whole program, switched by the settings window and
// the main window.
#pragma once

#include <QString>

// Starts (true) or stops (false) the background tune. No sound card gives "没发现声卡！", a
// tune that cannot play gives "无法播放背景音乐！".
void PlayBackgroundMusic(const QString& path, bool play);
// Stops the tune and frees the player (the main window closes).
void CloseBackgroundMusic();
