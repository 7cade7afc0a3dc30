pragma Singleton
import QtQuick

// The palette and the shared sizes of every view. Views use these names, never
// a colour literal; C++ states hand the views kinds, and the views pick the
// look for a kind from here.
QtObject {
    // Colours with a fixed meaning across screens.
    readonly property color accent: "#6C63FF"        // brand accent and selection
    readonly property color accentLight: "#8B83FF"   // highlights, the idle play button
    readonly property color playing: "#FF6584"       // what plays; favourites
    readonly property color playingLight: "#FF8FA3"
    readonly property color live: "#00E676"          // live and success
    readonly property color alert: "#FF5252"         // the header's live badge; muted
    readonly property color amber: "#FFB300"         // coming soon
    readonly property color orange: "#FF9800"        // maintenance, connecting, notices
    readonly property color weather: "#22D3EE"       // the weather tile
    readonly property color spotify: "#1DB954"       // the Spotify link card

    // Snack bars that report a failure (green success uses `live`).
    readonly property color snackError: "#D32F2F"      // the server refused the request
    readonly property color snackConnection: "#F44336" // no connection or no readable answer
    readonly property color snackWarning: "#F57C00"    // input that cannot be used

    // Surfaces.
    readonly property color window: "#0F0F23"        // the screens' background
    readonly property color background: "#121212"
    readonly property color surface: "#1A1A2E"       // panels, cards, snack bars
    readonly property color navBar: "#121228"        // the navigation bar without blur

    // The weather maps.
    readonly property color mapFrame: "#12122B"      // the dark frame a map is drawn in
    readonly property color mapTooltip: "#F2141428"  // a city's tooltip: dark, nearly opaque
    readonly property color pageTop: "#1A1A3E"       // a state screen's gradient: top,
    readonly property color pageBottom: "#0A0A1A"    //   through `window`, to the bottom

    // Text, icons and lines on the dark surfaces.
    readonly property color text: "#FFFFFF"
    readonly property color textStrong: "#D9FFFFFF"  // section heads
    readonly property color textSoft: "#B3FFFFFF"    // block titles, genres
    readonly property color textDim: "#8CFFFFFF"     // secondary lines, dim icons
    readonly property color textFaint: "#73FFFFFF"   // an outlined heart
    readonly property color hairline: "#1FFFFFFF"    // faint borders
    readonly property color focusRing: "#FFFFFF"     // the keyboard focus, on every control

    // The now-playing sheet and the hidden tuner.
    readonly property color sheet: "#12122B"         // the panels of the bottom sheets
    readonly property color scrim: "#8A000000"       // the barrier behind a bottom sheet
    readonly property color black: "#000000"         // the barrier behind the tuner
    readonly property color tunerBackground: "#120C08"  // the tuner's near-black
    readonly property color tunerInk: "#1B120B"      // dark brown on amber; the ghost card's ground
    readonly property color tunerScale: "#FFD180"    // the scale's light amber

    // Shared sizes.
    readonly property int contentMaxWidth: 1200      // the content is centred up to this width
    readonly property int pagePadding: 16
    readonly property int navBarHeight: 70
    readonly property int navBarRoom: 86             // kept free above the bottom edge for the bar
    readonly property int cardRadius: 18
    readonly property int mapLeastHeight: 260        // a shorter window scrolls instead
    readonly property real focusWidth: 2.5
    // The pointer over a control: a light veil over its shape.
    readonly property color hoverVeil: "#1AFFFFFF"
    // How long the pointer rests on a control before its tooltip shows (the desktop's usual).
    readonly property int toolTipDelay: 700
    // The type scale: every text size of the views (an icon is sized by its own item).
    readonly property int fontTiny: 9             // map labels
    readonly property int fontCaption: 10         // caps captions, pills, table heads
    readonly property int fontSmall: 11           // secondary small text
    readonly property int fontLabel: 12           // section heads, secondary lines
    readonly property int fontBody: 13            // body text
    readonly property int fontBodyStrong: 14      // emphasised body text, buttons
    readonly property int fontTitle: 15           // card titles, fields
    readonly property int fontTitleLarge: 16      // the tuner's titles
    readonly property int fontHeading: 17         // station and city names
    readonly property int fontHeadline: 20        // dialog and state-screen titles
    readonly property int fontHeadlineLarge: 22   // screen titles
    readonly property int fontDisplay: 24         // the sheet's title, a big temperature
    readonly property int fontDisplayLarge: 28    // the tuner's frequency card
    readonly property int fontHero: 30            // the city card's temperature
    // The spacing scale, on a 2 px grid: spacings, margins and paddings.
    readonly property int space2: 2
    readonly property int space4: 4
    readonly property int space6: 6
    readonly property int space8: 8
    readonly property int space10: 10
    readonly property int space12: 12
    readonly property int space14: 14
    readonly property int space16: 16
    readonly property int space18: 18
    readonly property int space20: 20
    readonly property int space22: 22
    readonly property int space24: 24
    readonly property int space30: 30

    // `c` with its opacity replaced by `a`.
    function alpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }
    // The look of `c` at opacity `a` over the screens' background, opaque: a panel that
    // is all but opaque lets through under a level of the glow's drift, and an opaque
    // one spares the glow's steps its repaint (OpaqueCore).
    function over(c, a) {
        return Qt.tint(window, alpha(c, a))
    }
}
