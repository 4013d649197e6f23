/*
 * One MIDI player, made on first use and kept in a function-local static, serves every call.
 * PlayBackgroundMusic closes whatever is playing before it opens a new file. CloseBackgroundMusic
 * closes the player and frees it.
 */
#include "music.h"

#include "common.h"
#include "platform/sound/midiplayer.h"
#include "platform/sound/soundcard.h"

#include <memory>

namespace {
std::unique_ptr<sound::MidiPlayer>& player()
{
    static std::unique_ptr<sound::MidiPlayer> p;
    return p;
}
} // namespace

void PlayBackgroundMusic(const QString& path, bool play)
{
    // Without wave output, no player is created and any tune already playing is not stopped.
    if (!sound::hasWaveOutput()) {
        ShowDlg(QStringLiteral("提示"), QStringLiteral("没发现声卡！"), 1, 1, QStringLiteral("NO"));
        return;
    }
    auto& p = player();
    try {
        if (!p) p = std::make_unique<sound::MidiPlayer>();
        p->close();
        if (play) {
            p->setFileName(path);
            p->open();
            p->play();
        }
    } catch (const std::exception&) {
        // The player is kept after a failure; only its playback is closed.
        if (p) p->close();
        ShowDlg(QStringLiteral("提示"), QStringLiteral("无法播放背景音乐！"), 1, 1, QStringLiteral("NO"));
    }
}

void CloseBackgroundMusic()
{
    auto& p = player();
    if (p) p->close();
    p.reset();
}
