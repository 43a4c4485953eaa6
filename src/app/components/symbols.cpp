/*
 * Turns a dotted symbol name into the name of a glyph in the bundled Material font, and tells
 * whether the symbol's disc or ring is missing from that glyph. A name goes through a series of
 * lookups, from the most exact to the loosest, and the first hit wins; a neutral glyph ends the
 * series. The disc and ring tests run the same series and then look at the glyph it gave. The
 * lookup sets are built on first use and only read afterwards, so the methods can be called in any
 * order.
 */
#include "symbols.h"

#include <QFile>

namespace {

// Symbol name (or its base, without ".fill"/".circle"/".square") -> Material name.
const QHash<QString, QString> &table()
{
    // Built on the first call and kept from then on. Keys must be lower case without outer spaces,
    // since materialName() trims and lowers a name before it looks here. A key with a shape suffix
    // matches only a name equal to it: "dollarsign.circle" gives "paid", but
    // "dollarsign.circle.fill" loses both suffixes together and gives "attach_money". A key also
    // takes precedence over a glyph of the same name: "tag" gives "sell", and the glyph "tag" is
    // reached through "number".
    static const QHash<QString, QString> t = {
        // The names the app itself uses.
        { QStringLiteral("person"), QStringLiteral("person") },
        { QStringLiteral("briefcase"), QStringLiteral("work") },
        { QStringLiteral("lightbulb"), QStringLiteral("lightbulb") },
        { QStringLiteral("ellipsis.circle.fill"), QStringLiteral("pending") },
        { QStringLiteral("ellipsis.circle"), QStringLiteral("more_horiz") },
        { QStringLiteral("ellipsis"), QStringLiteral("more_horiz") },
        { QStringLiteral("plus"), QStringLiteral("add") },
        { QStringLiteral("plus.circle.fill"), QStringLiteral("add_circle") },
        { QStringLiteral("folder.badge.plus"), QStringLiteral("create_new_folder") },
        { QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel") },
        { QStringLiteral("xmark"), QStringLiteral("close") },
        { QStringLiteral("trash"), QStringLiteral("delete") },
        { QStringLiteral("pencil"), QStringLiteral("edit") },
        { QStringLiteral("magnifyingglass"), QStringLiteral("search") },
        { QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle") },
        { QStringLiteral("checkmark"), QStringLiteral("check") },
        { QStringLiteral("info.circle.fill"), QStringLiteral("info") },
        { QStringLiteral("questionmark.circle.fill"), QStringLiteral("help") },
        { QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("error") },
        { QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning") },
        // Names people commonly type for their own categories.
        { QStringLiteral("star"), QStringLiteral("star") },
        { QStringLiteral("heart"), QStringLiteral("favorite") },
        { QStringLiteral("book"), QStringLiteral("menu_book") },
        { QStringLiteral("books.vertical"), QStringLiteral("menu_book") },
        { QStringLiteral("bookmark"), QStringLiteral("bookmark") },
        { QStringLiteral("cart"), QStringLiteral("shopping_cart") },
        { QStringLiteral("bag"), QStringLiteral("shopping_bag") },
        { QStringLiteral("basket"), QStringLiteral("shopping_basket") },
        { QStringLiteral("house"), QStringLiteral("home") },
        { QStringLiteral("building"), QStringLiteral("apartment") },
        { QStringLiteral("building.2"), QStringLiteral("location_city") },
        { QStringLiteral("car"), QStringLiteral("directions_car") },
        { QStringLiteral("bus"), QStringLiteral("directions_bus") },
        { QStringLiteral("tram"), QStringLiteral("train") },
        { QStringLiteral("bicycle"), QStringLiteral("directions_bike") },
        { QStringLiteral("figure.walk"), QStringLiteral("directions_walk") },
        { QStringLiteral("figure.run"), QStringLiteral("directions_run") },
        { QStringLiteral("airplane"), QStringLiteral("flight") },
        { QStringLiteral("ferry"), QStringLiteral("directions_boat") },
        { QStringLiteral("sailboat"), QStringLiteral("sailing") },
        { QStringLiteral("gift"), QStringLiteral("card_giftcard") },
        { QStringLiteral("flag"), QStringLiteral("flag") },
        { QStringLiteral("bell"), QStringLiteral("notifications") },
        { QStringLiteral("graduationcap"), QStringLiteral("school") },
        { QStringLiteral("dumbbell"), QStringLiteral("fitness_center") },
        { QStringLiteral("fork.knife"), QStringLiteral("restaurant") },
        { QStringLiteral("cup.and.saucer"), QStringLiteral("local_cafe") },
        { QStringLiteral("mug"), QStringLiteral("coffee") },
        { QStringLiteral("wineglass"), QStringLiteral("wine_bar") },
        { QStringLiteral("birthday.cake"), QStringLiteral("cake") },
        { QStringLiteral("pawprint"), QStringLiteral("pets") },
        { QStringLiteral("music.note"), QStringLiteral("music_note") },
        { QStringLiteral("music.note.list"), QStringLiteral("queue_music") },
        { QStringLiteral("headphones"), QStringLiteral("headphones") },
        { QStringLiteral("mic"), QStringLiteral("mic") },
        { QStringLiteral("camera"), QStringLiteral("photo_camera") },
        { QStringLiteral("photo"), QStringLiteral("image") },
        { QStringLiteral("video"), QStringLiteral("videocam") },
        { QStringLiteral("film"), QStringLiteral("movie") },
        { QStringLiteral("tv"), QStringLiteral("tv") },
        { QStringLiteral("gamecontroller"), QStringLiteral("sports_esports") },
        { QStringLiteral("dollarsign"), QStringLiteral("attach_money") },
        { QStringLiteral("dollarsign.circle"), QStringLiteral("paid") },
        { QStringLiteral("eurosign"), QStringLiteral("euro") },
        { QStringLiteral("rublesign"), QStringLiteral("currency_ruble") },
        { QStringLiteral("yensign"), QStringLiteral("currency_yuan") },
        { QStringLiteral("creditcard"), QStringLiteral("credit_card") },
        { QStringLiteral("banknote"), QStringLiteral("payments") },
        { QStringLiteral("chart.bar"), QStringLiteral("bar_chart") },
        { QStringLiteral("chart.pie"), QStringLiteral("pie_chart") },
        { QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("trending_up") },
        { QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code") },
        { QStringLiteral("terminal"), QStringLiteral("terminal") },
        { QStringLiteral("laptopcomputer"), QStringLiteral("laptop") },
        { QStringLiteral("desktopcomputer"), QStringLiteral("desktop_windows") },
        { QStringLiteral("iphone"), QStringLiteral("smartphone") },
        { QStringLiteral("applewatch"), QStringLiteral("watch") },
        { QStringLiteral("keyboard"), QStringLiteral("keyboard") },
        { QStringLiteral("printer"), QStringLiteral("print") },
        { QStringLiteral("wifi"), QStringLiteral("wifi") },
        { QStringLiteral("paintbrush"), QStringLiteral("brush") },
        { QStringLiteral("paintpalette"), QStringLiteral("palette") },
        { QStringLiteral("pencil.and.outline"), QStringLiteral("draw") },
        { QStringLiteral("scissors"), QStringLiteral("content_cut") },
        { QStringLiteral("hammer"), QStringLiteral("construction") },
        { QStringLiteral("wrench"), QStringLiteral("build") },
        { QStringLiteral("wrench.and.screwdriver"), QStringLiteral("handyman") },
        { QStringLiteral("gear"), QStringLiteral("settings") },
        { QStringLiteral("gearshape"), QStringLiteral("settings") },
        { QStringLiteral("slider.horizontal.3"), QStringLiteral("tune") },
        { QStringLiteral("globe"), QStringLiteral("public") },
        { QStringLiteral("map"), QStringLiteral("map") },
        { QStringLiteral("mappin"), QStringLiteral("place") },
        { QStringLiteral("mappin.and.ellipse"), QStringLiteral("location_on") },
        { QStringLiteral("location"), QStringLiteral("near_me") },
        { QStringLiteral("calendar"), QStringLiteral("calendar_today") },
        { QStringLiteral("clock"), QStringLiteral("schedule") },
        { QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history") },
        { QStringLiteral("alarm"), QStringLiteral("alarm") },
        { QStringLiteral("timer"), QStringLiteral("timer") },
        { QStringLiteral("hourglass"), QStringLiteral("hourglass_empty") },
        { QStringLiteral("stopwatch"), QStringLiteral("timer") },
        { QStringLiteral("lock"), QStringLiteral("lock") },
        { QStringLiteral("lock.open"), QStringLiteral("lock_open") },
        { QStringLiteral("key"), QStringLiteral("key") },
        { QStringLiteral("shield"), QStringLiteral("shield") },
        { QStringLiteral("cloud"), QStringLiteral("cloud") },
        { QStringLiteral("cloud.rain"), QStringLiteral("umbrella") },
        { QStringLiteral("sun.max"), QStringLiteral("wb_sunny") },
        { QStringLiteral("moon"), QStringLiteral("dark_mode") },
        { QStringLiteral("moon.stars"), QStringLiteral("nights_stay") },
        { QStringLiteral("bed.double"), QStringLiteral("bed") },
        { QStringLiteral("snowflake"), QStringLiteral("ac_unit") },
        { QStringLiteral("thermometer"), QStringLiteral("thermostat") },
        { QStringLiteral("umbrella"), QStringLiteral("beach_access") },
        { QStringLiteral("bolt"), QStringLiteral("bolt") },
        { QStringLiteral("flame"), QStringLiteral("local_fire_department") },
        { QStringLiteral("drop"), QStringLiteral("water_drop") },
        { QStringLiteral("leaf"), QStringLiteral("eco") },
        { QStringLiteral("tree"), QStringLiteral("park") },
        { QStringLiteral("mountain.2"), QStringLiteral("landscape") },
        { QStringLiteral("water.waves"), QStringLiteral("waves") },
        { QStringLiteral("pills"), QStringLiteral("medication") },
        { QStringLiteral("cross.case"), QStringLiteral("medical_services") },
        { QStringLiteral("cross"), QStringLiteral("local_hospital") },
        { QStringLiteral("stethoscope"), QStringLiteral("medical_services") },
        { QStringLiteral("bandage"), QStringLiteral("healing") },
        { QStringLiteral("brain"), QStringLiteral("psychology") },
        { QStringLiteral("brain.head.profile"), QStringLiteral("psychology") },
        { QStringLiteral("atom"), QStringLiteral("science") },
        { QStringLiteral("flask"), QStringLiteral("science") },
        { QStringLiteral("function"), QStringLiteral("functions") },
        { QStringLiteral("sum"), QStringLiteral("functions") },
        { QStringLiteral("percent"), QStringLiteral("percent") },
        { QStringLiteral("number"), QStringLiteral("tag") },
        { QStringLiteral("tag"), QStringLiteral("sell") },
        { QStringLiteral("phone"), QStringLiteral("phone") },
        { QStringLiteral("envelope"), QStringLiteral("mail") },
        { QStringLiteral("message"), QStringLiteral("chat") },
        { QStringLiteral("bubble.left"), QStringLiteral("chat_bubble") },
        { QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("forum") },
        { QStringLiteral("paperplane"), QStringLiteral("send") },
        { QStringLiteral("link"), QStringLiteral("link") },
        { QStringLiteral("paperclip"), QStringLiteral("attach_file") },
        { QStringLiteral("folder"), QStringLiteral("folder") },
        { QStringLiteral("doc"), QStringLiteral("description") },
        { QStringLiteral("doc.text"), QStringLiteral("article") },
        { QStringLiteral("note.text"), QStringLiteral("sticky_note_2") },
        { QStringLiteral("note"), QStringLiteral("sticky_note_2") },
        { QStringLiteral("list.bullet"), QStringLiteral("list") },
        { QStringLiteral("checklist"), QStringLiteral("checklist") },
        { QStringLiteral("pin"), QStringLiteral("push_pin") },
        { QStringLiteral("archivebox"), QStringLiteral("archive") },
        { QStringLiteral("tray"), QStringLiteral("inbox") },
        { QStringLiteral("shippingbox"), QStringLiteral("inventory_2") },
        { QStringLiteral("square.and.arrow.up"), QStringLiteral("ios_share") },
        { QStringLiteral("square.and.arrow.down"), QStringLiteral("download") },
        { QStringLiteral("arrow.clockwise"), QStringLiteral("refresh") },
        { QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("sync") },
        { QStringLiteral("eye"), QStringLiteral("visibility") },
        { QStringLiteral("eye.slash"), QStringLiteral("visibility_off") },
        { QStringLiteral("hand.thumbsup"), QStringLiteral("thumb_up") },
        { QStringLiteral("hand.thumbsdown"), QStringLiteral("thumb_down") },
        { QStringLiteral("trophy"), QStringLiteral("emoji_events") },
        { QStringLiteral("medal"), QStringLiteral("military_tech") },
        { QStringLiteral("crown"), QStringLiteral("workspace_premium") },
        { QStringLiteral("diamond"), QStringLiteral("diamond") },
        { QStringLiteral("sparkles"), QStringLiteral("auto_awesome") },
        { QStringLiteral("wand.and.stars"), QStringLiteral("auto_fix_high") },
        { QStringLiteral("party.popper"), QStringLiteral("celebration") },
        { QStringLiteral("balloon"), QStringLiteral("celebration") },
        { QStringLiteral("person.2"), QStringLiteral("people") },
        { QStringLiteral("person.3"), QStringLiteral("groups") },
        { QStringLiteral("figure.2.and.child.holdinghands"), QStringLiteral("family_restroom") },
        { QStringLiteral("face.smiling"), QStringLiteral("sentiment_satisfied") },
        { QStringLiteral("house.lodge"), QStringLiteral("cottage") },
        { QStringLiteral("sofa"), QStringLiteral("weekend") },
        { QStringLiteral("chair"), QStringLiteral("chair") },
        { QStringLiteral("tent"), QStringLiteral("cabin") },
        { QStringLiteral("backpack"), QStringLiteral("backpack") },
        { QStringLiteral("soccerball"), QStringLiteral("sports_soccer") },
        { QStringLiteral("basketball"), QStringLiteral("sports_basketball") },
        { QStringLiteral("tennisball"), QStringLiteral("sports_tennis") },
        { QStringLiteral("football"), QStringLiteral("sports_football") },
        { QStringLiteral("theatermasks"), QStringLiteral("theater_comedy") },
        { QStringLiteral("ticket"), QStringLiteral("confirmation_number") },
        { QStringLiteral("puzzlepiece"), QStringLiteral("extension") },
        { QStringLiteral("cube"), QStringLiteral("view_in_ar") },
        { QStringLiteral("carrot"), QStringLiteral("restaurant") },
        { QStringLiteral("takeoutbag.and.cup.and.straw"), QStringLiteral("fastfood") },
        { QStringLiteral("rocket"), QStringLiteral("rocket_launch") },
        { QStringLiteral("airplane.departure"), QStringLiteral("flight_takeoff") },
        { QStringLiteral("suitcase"), QStringLiteral("luggage") },
        { QStringLiteral("binoculars"), QStringLiteral("travel_explore") },
        { QStringLiteral("safari"), QStringLiteral("explore") },
        { QStringLiteral("signature"), QStringLiteral("draw") },
        { QStringLiteral("quote.bubble"), QStringLiteral("format_quote") },
        { QStringLiteral("textformat"), QStringLiteral("text_fields") },
        { QStringLiteral("character.book.closed"), QStringLiteral("translate") },
        { QStringLiteral("battery.100"), QStringLiteral("battery_full") },
        { QStringLiteral("lightbulb.max"), QStringLiteral("emoji_objects") },
        { QStringLiteral("building.columns"), QStringLiteral("account_balance") },
        { QStringLiteral("storefront"), QStringLiteral("storefront") },
        { QStringLiteral("receipt"), QStringLiteral("receipt") },
        { QStringLiteral("bag.badge.plus"), QStringLiteral("shopping_bag") },
        { QStringLiteral("cart.badge.plus"), QStringLiteral("add_shopping_cart") },
        { QStringLiteral("calendar.badge.plus"), QStringLiteral("edit_calendar") },
        { QStringLiteral("person.badge.plus"), QStringLiteral("person_add") },
        { QStringLiteral("globe.europe.africa"), QStringLiteral("public") },
        { QStringLiteral("globe.asia.australia"), QStringLiteral("public") },
        { QStringLiteral("globe.americas"), QStringLiteral("public") },
    };
    return t;
}

// Material glyphs that are already drawn on a disc or ring.
bool isRoundGlyph(const QString &material)
{
    // Names such as "pending" and "paid" do not tell that the glyph is round, so they have to be
    // listed. A round glyph newly used as a value in table() needs an entry here too, unless its
    // name ends in "_circle"; without one, drawsDisc() or drawsRing() could ask for a second shape
    // around it.
    static const QSet<QString> round = {
        QStringLiteral("pending"), QStringLiteral("cancel"), QStringLiteral("add_circle"),
        QStringLiteral("check_circle"), QStringLiteral("info"), QStringLiteral("help"),
        QStringLiteral("error"), QStringLiteral("paid"), QStringLiteral("account_circle"),
    };
    // The suffix test also covers glyphs that materialName() finds in the font's own list, which
    // no entry here can foresee.
    return round.contains(material) || material.endsWith(QLatin1String("_circle"));
}

// Names of every glyph in the bundled icon font, read from its ligature table
// (materialiconnames.txt, one name a line).
const QSet<QString> &materialNames()
{
    // The lambda runs once, on the first call, and a second thread that arrives meanwhile waits
    // for it. Later calls return the same set without touching the file.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        QFile file(QStringLiteral(":/Plovi/materialiconnames.txt"));
        // When the file cannot be opened the set stays empty for the rest of the run, with no
        // second attempt. hasMaterialGlyph() is then false for every name, and materialName() has
        // just its table and the neutral glyph to choose from.
        if (file.open(QIODevice::ReadOnly)) {
            // The file is read as raw bytes and split at the line feed alone. A carriage return
            // before it would stay part of the name and keep lookups from matching, so the list
            // needs bare line feeds.
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray &line : lines) {
                // A line feed at the end of the file leaves an empty last piece, which must stay
                // out of the set. materialName() can ask for an empty name: ".circle.fill" has an
                // empty first part, and a match there would return an empty glyph name.
                if (!line.isEmpty())
                    set.insert(QString::fromLatin1(line));
            }
        }
        return set;
    }();
    return names;
}

// Shortens its own copy of the name by the shape suffixes at its end, however many there are, and
// leaves other parts alone: "person.crop.circle.fill" becomes "person.crop", and
// "exclamationmark.triangle.fill" becomes "exclamationmark.triangle". The result is empty only if
// the name was.
QString stripShapeSuffixes(QString name)
{
    // Each suffix starts with its dot, so that only a whole part is removed: "landfill" stays as
    // it is, and so does "star.leadinghalf.filled".
    static const QLatin1String suffixes[] = { QLatin1String(".fill"), QLatin1String(".circle"),
                                              QLatin1String(".square"), QLatin1String(".rectangle") };
    bool stripped = true;
    // One pass is not enough, because the suffixes are tried in a fixed order. "doc.fill.circle"
    // loses ".circle" in the first pass, when ".fill" has already been tried, and loses ".fill" in
    // the second; the third changes nothing and ends the loop. A pass repeats only after the name
    // got shorter, so the loop must end.
    while (stripped) {
        stripped = false;
        for (const QLatin1String &s : suffixes) {
            // The strict size test keeps a name that is nothing but a suffix: ".fill" stays
            // ".fill" and does not become empty.
            if (name.endsWith(s) && name.size() > s.size()) {
                name.chop(s.size());
                stripped = true;
            }
        }
    }
    return name;
}

} // namespace

// The match is exact: case and spaces count, and table() is not consulted. The name must be a
// Material one, so "briefcase" is looked up as it stands and not as "work".
bool Symbols::hasMaterialGlyph(const QString &material)
{
    return materialNames().contains(material);
}

// Tries the whole name, the name without shape suffixes, that name as a Material one, and its
// first part. The order matters, since each step drops or reinterprets more of what was asked for.
// Values from table() are returned without a check against the font's list, so a new value there
// has to be a name the font has.
QString Symbols::materialName(const QString &symbolName)
{
    // Typed names vary in case and spacing: " Star.Fill " becomes "star.fill" here and finds
    // "star" below.
    const QString name = symbolName.trimmed().toLower();
    if (name.isEmpty())
        return QString::fromLatin1(neutralGlyph);
    const QHash<QString, QString> &t = table();
    // The whole name goes first because a suffix can select a different glyph: "plus.circle.fill"
    // gives "add_circle", while its stripped form "plus" would give "add".
    if (auto it = t.constFind(name); it != t.cend())
        return *it;
    const QString base = stripShapeSuffixes(name);
    // One plain key serves its shape variants: "heart.fill" and "heart.circle" both give
    // "favorite". The ring lost in the second is what drawsRing() reports.
    if (auto it = t.constFind(base); it != t.cend())
        return *it;
    // Material names join their words with underscores. A Material name typed directly gets
    // through here as well: "shopping_cart" is no key and has no dots, so it is returned if the
    // font's list holds it. The table was asked before, so "umbrella" gives "beach_access" and not
    // the glyph of its own name.
    QString underscored = base;
    underscored.replace(QLatin1Char('.'), QLatin1Char('_'));
    if (hasMaterialGlyph(underscored))
        return underscored;
    // Last resort for a variant that nothing above knows: "heart.text.square" has the base
    // "heart.text", and if the font has no "heart_text", its first part "heart" gives "favorite".
    // Without a dot in the base this is the base again, and the two tests below fail as they did
    // above.
    const QString first = base.section(QLatin1Char('.'), 0, 0);
    if (auto it = t.constFind(first); it != t.cend())
        return *it;
    // Later parts are not tried by themselves: "my.star" is looked up as "my", not as "star".
    if (hasMaterialGlyph(first))
        return first;
    // There is no error result: an unknown name gives the same glyph as a blank one, and a caller
    // cannot tell them apart.
    return QString::fromLatin1(neutralGlyph);
}

// True when the name asks for a filled disc and the glyph does not bring one. "star.circle.fill"
// gives "star", so the disc is wanted; "plus.circle.fill" gives "add_circle", which is round
// already, so it is not.
bool Symbols::drawsDisc(const QString &symbolName)
{
    const QString name = symbolName.trimmed().toLower();
    // The order of the two suffixes counts: "star.fill.circle" asks for a ring, not a disc. The
    // cheap suffix test comes first, so that names without it skip the lookup.
    return name.endsWith(QLatin1String(".circle.fill")) && !isRoundGlyph(materialName(symbolName));
}

// The same test for an outlined ring: "checkmark.circle" gives "check" and wants one, while
// "dollarsign.circle" gives "paid" and does not. A name cannot end in both ".circle" and
// ".circle.fill", so this and drawsDisc() are never both true for one name.
bool Symbols::drawsRing(const QString &symbolName)
{
    const QString name = symbolName.trimmed().toLower();
    // The glyph decides, not the name: "ellipsis.circle" has a key of its own, but that key gives
    // "more_horiz", which is not round, so the ring is still wanted.
    return name.endsWith(QLatin1String(".circle")) && !isRoundGlyph(materialName(symbolName));
}
