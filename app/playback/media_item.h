// What is playing, as the audio handler publishes it to the desktop's media controls.
#pragma once

#include "core/live_data.h"

#include <QString>
#include <QUrl>

namespace olvani {

struct MediaItem {
    QString id;
    QString title;
    OptText album;
    OptText artist;
    OptText genre;
    QUrl artUri;
    bool playable = true;
    bool isLive = true;

    bool operator==(const MediaItem&) const = default;
};

}  // namespace olvani
