// The audio session: how the program wants to use the audio output, and the
// events that take it away (interruptions, the output becoming noisy).
#pragma once

#include <QDBusConnection>
#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace olvani {

enum class AudioInterruptionType { pause, duck, unknown };

struct InterruptionEvent {
    bool begin = true;
    AudioInterruptionType type = AudioInterruptionType::unknown;
};

// The settings of a session. The fields name the phone platforms whose audio
// stack has them; the desktop keeps them as data.
struct AudioSessionConfiguration {
    QString avAudioSessionCategory;           // Apple: "playback", ...
    QString avAudioSessionMode;               // Apple: "default", ...
    int androidAudioContentType = 0;          // Android: 2 = music
    int androidAudioFlags = 0;                // Android: audio attribute flags
    int androidAudioUsage = 0;                // Android: 1 = media
    int androidAudioFocusGainType = 0;        // Android: 1 = gain
    bool androidWillPauseWhenDucked = false;  // pause instead of ducking

    // The preset for music players.
    static AudioSessionConfiguration music();

    bool operator==(const AudioSessionConfiguration&) const = default;
};

class AudioSession : public QObject {
    Q_OBJECT
public:
    static AudioSession* instance();

    // Stores the configuration; fails (std::runtime_error) when the
    // configuration cannot be applied.
    QFuture<void> configure(const AudioSessionConfiguration& configuration);
    std::optional<AudioSessionConfiguration> configuration() const { return _configuration; }

    // Tests: the next configure() fails with this error text.
    void failNextConfigure(const QString& error) { _nextError = error; }
    // Tests (and desktop integrations): deliver an event.
    void raiseInterruption(InterruptionEvent event) { emit interruption(event); }
    void raiseBecomingNoisy() { emit becomingNoisy(); }

    // The desktop's counterpart of an interruption: logind's PrepareForSleep on
    // `bus` (the system bus from instance() on) becomes a pause interruption,
    // beginning before the system sleeps and ending after it woke up.
    bool listenForSleep(const QDBusConnection& bus);

    // The desktop's counterpart of becoming noisy: the sound server's (PulseAudio
    // or PipeWire's pulse server) default output stops being headphones. An
    // output counts as headphones when its active port is of the headphone or
    // headset type or named so, or when the device says it is worn (form factor
    // "headphone"/"headset"). `server`: a pulse server address, empty for the
    // default one; replaces the previous watch. False when no server answers.
    bool listenForOutputChanges(const QString& server = {});
    // Whether the watched output is headphones at the moment (false without a watch).
    bool outputIsHeadphones() const { return _outputIsHeadphones; }

signals:
    void interruption(olvani::InterruptionEvent event);
    void becomingNoisy();
    void configurationChanged();

private slots:
    void _onPrepareForSleep(bool start);
    void _onOutputKind(bool headphones);

private:
    explicit AudioSession(QObject* parent);
    ~AudioSession() override;

    std::optional<AudioSessionConfiguration> _configuration;
    std::optional<QString> _nextError;
    struct OutputWatch;
    OutputWatch* _outputWatch = nullptr;
    bool _outputIsHeadphones = false;
};

}  // namespace olvani
