#include "ui/main_shell_state.h"

#include "playback/app_lifecycle.h"
#include "ui/haptics.h"

namespace olvani {

namespace {
std::optional<LiveRadioConfig>& serviceConfig() {
    static std::optional<LiveRadioConfig> config;
    return config;
}
}  // namespace

void MainShellState::setServiceConfig(std::optional<LiveRadioConfig> config) {
    serviceConfig() = std::move(config);
}

MainShellState::MainShellState(QObject* parent)
    : QObject(parent),
      _service(serviceConfig() ? new LiveRadioService(*serviceConfig(), this)
                               : new LiveRadioService(this)) {
    QPointer<LiveRadioService> service = _service;
    auto pause = [service] {
        if (service) service->pausePolling();
    };
    _lifecycleListener = new AppLifecycleListener(this, AppLifecycleCallbacks{
                                                            .onResume =
                                                                [service] {
                                                                    if (service)
                                                                        service->resumePolling();
                                                                },
                                                            .onInactive = pause,
                                                            .onHide = pause,
                                                            .onPause = pause,
                                                            .onDetach = {},
                                                        });
}

MainShellState::~MainShellState() {
    delete _lifecycleListener;
    _lifecycleListener = nullptr;
    _service->dispose();
}

void MainShellState::setTab(int tab) {
    if (tab < 0 || tab > 2 || tab == _tab) return;
    _tab = tab;
    emit tabChanged();
}

void MainShellState::onNavTap(int index) {
    haptic(HapticKind::selectionClick);
    setTab(index);
}

}  // namespace olvani
