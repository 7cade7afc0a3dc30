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

// How the program uses the audio output. The phones' session settings behind the
// preset (category and mode, audio attributes, focus request, pausing instead of
// ducking) have no desktop counterpart: the sound server asks for none of them.
enum class AudioSessionPreset { music };

class AudioSession : public QObject {
    Q_OBJECT
public:
    static AudioSession* instance();

    // Takes the preset; fails (std::runtime_error) when it cannot be applied.
    QFuture<void> configure(AudioSessionPreset preset);
    // The preset of the last successful configure(), none before.
    std::optional<AudioSessionPreset> preset() const { return _preset; }

    // Tests: the next configure() fails with this error text.
    void failNextConfigure(const QString& error) { _nextError = error; }
    // Tests (and desktop integrations): deliver an event.
    void raiseInterruption(InterruptionEvent event) { emit interruption(event); }
    void raiseBecomingNoisy() { emit becomingNoisy(); }

    // The desktop's counterpart of an interruption: logind's PrepareForSleep on
    // `bus` (the system bus from instance() on) becomes a pause interruption,
    // beginning before the system sleeps and ending after it woke up; systemSleeping
    // follows each of them.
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
    // The system goes to sleep (true) or woke up (false).
    void systemSleeping(bool sleeping);

private slots:
    void _onPrepareForSleep(bool start);
    void _onOutputKind(bool headphones);

private:
    explicit AudioSession(QObject* parent);
    ~AudioSession() override;

    std::optional<AudioSessionPreset> _preset;
    std::optional<QString> _nextError;
    struct OutputWatch;
    OutputWatch* _outputWatch = nullptr;
    bool _outputIsHeadphones = false;
};

}  // namespace olvani
