/*
 * Picks a greeting line in four steps: greetingForNow reads the hour from the current calendar,
 * dayPeriod maps it to a part of the day, verse settles the interface language, and lines picks
 * that language's table for the period. A random index then selects one line. The tables are
 * read-only after they are built, so every function here is a pure lookup apart from the hour read
 * and the random draw. The draw comes through an injectable RandomBelow, so callers can fix it for
 * a repeatable choice, while the one-argument verse uses the system generator.
 */
#include "Zendle/Helper/Greeting.h"

#include "Zendle/Utils/Report.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Identifiers.h"

namespace zendle {
namespace {

// One table per interface language (English, simplified Chinese, traditional Chinese) and day
// period (morning, afternoon, evening), built on first use (a function-local static, so the
// one-time creation is thread-safe) and never changed.
using Table = std::vector<std::u16string>;

// The first index is the language row in the order lines() maps it: 0 English, 1 simplified
// Chinese, 2 traditional Chinese. The second index is the DayPeriod's underlying value: morning 0,
// afternoon 1, evening 2. Reordering rows or columns here, or the enum's members, silently sends a
// language or period to the wrong table.
const Table (&tables())[3][3] {
    // Being static and const, the array lives for the whole process, so the references that
    // lines() returns never dangle and need no lock to read.
    static const Table all[3][3] = {
        {
            {  // English, morning
                u"What's exciting today?",
                u"Good Morning!",
                u"Coffee time?",
                u"Had a good sleep?",
                u"Aloha :D",
                u"Coffeeeeeeeee",
                u"Birds chirping~",
                u"2 eggs sunny side up ;)",
                u"When at the top of timeline, pull down for more Calendar events!",
                u"Crispy Zendle in a refreshing morning :P",
                u"Brevity is the soul of wit - Dadevezodev, Hamlet",
                u"And what he greatly thought, he nobly dared - Zizer",
                u"Hope’ is the thing with feathers - Dedad Dezuvired",
                u"Every sunrise is a page nobody has written on yet - Zivore Verudov",
            },
            {  // English, afternoon
                u"Fruits Time :D",
                u"Good Afternoon!",
                u"Time for a walk outside?",
                u"Nice day isn't it ;)",
                u"Afternoon tea time?",
                u"Clouds are high",
                u"Kisses in the wind",
                u"How to change font size? Pinch like a map ;)",
                u"Stretch & relax~",
                u"To be, or not to be: that is the question - Dadevezodev, Hamlet",
                u"Though this be madness, yet there is method in't - Dadevezodev, Hamlet",
                u"Wise to resolve, and patient to perform - Zizer",
                u"A slow afternoon is where the good ideas wait for you - Raziredur Revirevir",
            },
            {  // English, evening
                u"Time alone is for creativity!",
                u"Good Evening!",
                u"Go to bed earlier today? :)",
                u"How about start reading a book?",
                u"Play some guitar?",
                u"A good time for 'Autumn Leaves' ;)",
                u"Draw something?",
                u"Hum a little tune and let the streetlights keep the time - Vav Rorov",
                u"Have a nice dream tonight!",
                u"Listen to many, speak to a few - Dadevezodev, Hamlet",
                u"There is a time for many words, and there is also a time for sleep - Zizer",
                u"Be yourself; everyone else is already taken - Zadur Zidaz",
                u"To live is the rarest thing in the world. Most people exist, that is all - Zadur Zidaz",
            },
        },
        {
            {  // simplified Chinese, morning
                u"猫宁!",
                u"哦",
                u"啊哦",
                u"meow",
                u"嗯哼",
                u"春眠不觉晓，处处闻啼鸟 - 孟浩然《春晓》",
                u"日出江花红胜火，春来江水绿如蓝 - 白居易《忆江南》",
                u"清晨入古寺，初日照高林 - 常建《题破山寺后禅院》",
                u"朝辞白帝彩云间，千里江陵一日还 - 李白《早发白帝城》",
                u"鸡声茅店月，人迹板桥霜 - 温庭筠《商山早行》",
                u"海日生残夜，江春入旧年 - 王湾《次北固山下》",
                u"晨兴理荒秽，带月荷锄归 - 陶渊明《归园田居》",
                u"渭城朝雨浥轻尘，客舍青青柳色新 - 王维《送元二使安西》",
                u"两个黄鹂鸣翠柳，一行白鹭上青天 - 杜甫《绝句》",
                u"晓看红湿处，花重锦官城 - 杜甫《春夜喜雨》",
                u"黑发不知勤学早，白首方悔读书迟 - 颜真卿《劝学》",
                u"盛年不重来，一日难再晨 - 陶渊明《杂诗》",
                u"青青园中葵，朝露待日晞 - 汉乐府《长歌行》",
                u"两岸青山相对出，孤帆一片日边来 - 李白《望天门山》",
                u"千里莺啼绿映红，水村山郭酒旗风 - 杜牧《江南春》",
                u"竹外桃花三两枝，春江水暖鸭先知 - 苏轼《惠崇春江晚景》",
                u"等闲识得东风面，万紫千红总是春 - 朱熹《春日》",
                u"小荷才露尖尖角，早有蜻蜓立上头 - 杨万里《小池》",
                u"毕竟西湖六月中，风光不与四时同 - 杨万里《晓出净慈寺送林子方》",
                u"好一朵美丽的茉莉花 - 江苏民歌《茉莉花》",
            },
            {  // simplified Chinese, afternoon
                u"下午好!",
                u"茶",
                u"锄禾日当午，汗滴禾下土 - 李绅《悯农》",
                u"日长篱落无人过，惟有蜻蜓蛱蝶飞 - 范成大《四时田园杂兴》",
                u"梅子留酸软齿牙，芭蕉分绿与窗纱 - 杨万里《闲居初夏午睡起》",
                u"日长睡起无情思，闲看儿童捉柳花 - 杨万里《闲居初夏午睡起》",
                u"行到水穷处，坐看云起时 - 王维《终南别业》",
                u"采菊东篱下，悠然见南山 - 陶渊明《饮酒》",
                u"山气日夕佳，飞鸟相与还 - 陶渊明《饮酒》",
                u"白日依山尽，黄河入海流 - 王之涣《登鹳雀楼》",
                u"欲穷千里目，更上一层楼 - 王之涣《登鹳雀楼》",
                u"孤山寺北贾亭西，水面初平云脚低 - 白居易《钱塘湖春行》",
                u"乱花渐欲迷人眼，浅草才能没马蹄 - 白居易《钱塘湖春行》",
                u"远上寒山石径斜，白云生处有人家 - 杜牧《山行》",
                u"停车坐爱枫林晚，霜叶红于二月花 - 杜牧《山行》",
                u"水光潋滟晴方好，山色空蒙雨亦奇 - 苏轼《饮湖上初晴后雨》",
                u"横看成岭侧成峰，远近高低各不同 - 苏轼《题西林壁》",
                u"不识庐山真面目，只缘身在此山中 - 苏轼《题西林壁》",
                u"半亩方塘一鉴开，天光云影共徘徊 - 朱熹《观书有感》",
                u"问渠那得清如许？为有源头活水来 - 朱熹《观书有感》",
                u"松下问童子，言师采药去 - 贾岛《寻隐者不遇》",
                u"只在此山中，云深不知处 - 贾岛《寻隐者不遇》",
                u"知之者不如好之者，好之者不如乐之者 - 孔子《论语》",
                u"三人行，必有我师焉 - 孔子《论语》",
                u"逝者如斯夫，不舍昼夜 - 孔子《论语》",
                u"跑马溜溜的山上，一朵溜溜的云哟 - 四川民歌《康定情歌》",
            },
            {  // simplified Chinese, evening
                u"晚上好!",
                u"唔  -.-",
                u"啊！",
                u"blue blue blue",
                u"那个... ...",
                u"听说... ...",
                u"噗嗤",
                u"床前明月光，疑是地上霜 - 李白《静夜思》",
                u"举头望明月，低头思故乡 - 李白《静夜思》",
                u"明月松间照，清泉石上流 - 王维《山居秋暝》",
                u"空山新雨后，天气晚来秋 - 王维《山居秋暝》",
                u"人闲桂花落，夜静春山空 - 王维《鸟鸣涧》",
                u"月出惊山鸟，时鸣春涧中 - 王维《鸟鸣涧》",
                u"夕阳无限好，只是近黄昏 - 李商隐《登乐游原》",
                u"何当共剪西窗烛，却话巴山夜雨时 - 李商隐《夜雨寄北》",
                u"月落乌啼霜满天，江枫渔火对愁眠 - 张继《枫桥夜泊》",
                u"姑苏城外寒山寺，夜半钟声到客船 - 张继《枫桥夜泊》",
                u"海上生明月，天涯共此时 - 张九龄《望月怀远》",
                u"明月几时有？把酒问青天 - 苏轼《水调歌头》",
                u"但愿人长久，千里共婵娟 - 苏轼《水调歌头》",
                u"野旷天低树，江清月近人 - 孟浩然《宿建德江》",
                u"夜来风雨声，花落知多少 - 孟浩然《春晓》",
                u"危楼高百尺，手可摘星辰 - 李白《夜宿山寺》",
                u"不敢高声语，恐惊天上人 - 李白《夜宿山寺》",
                u"举杯邀明月，对影成三人 - 李白《月下独酌》",
                u"随风潜入夜，润物细无声 - 杜甫《春夜喜雨》",
                u"露从今夜白，月是故乡明 - 杜甫《月夜忆舍弟》",
                u"长亭外，古道边，芳草碧连天 - 李叔同《送别》",
            },
        },
        {
            {  // traditional Chinese, morning
                u"貓寧!",
                u"哦",
                u"啊哦",
                u"meow",
                u"嗯哼",
                u"春眠不覺曉，處處聞啼鳥 - 孟浩然《春曉》",
                u"日出江花紅勝火，春來江水綠如藍 - 白居易《憶江南》",
                u"清晨入古寺，初日照高林 - 常建《題破山寺後禪院》",
                u"朝辭白帝彩雲間，千里江陵一日還 - 李白《早發白帝城》",
                u"雞聲茅店月，人跡板橋霜 - 溫庭筠《商山早行》",
                u"海日生殘夜，江春入舊年 - 王灣《次北固山下》",
                u"晨興理荒穢，帶月荷鋤歸 - 陶淵明《歸園田居》",
                u"渭城朝雨浥輕塵，客舍青青柳色新 - 王維《送元二使安西》",
                u"兩個黃鸝鳴翠柳，一行白鷺上青天 - 杜甫《絕句》",
                u"曉看紅濕處，花重錦官城 - 杜甫《春夜喜雨》",
                u"黑髮不知勤學早，白首方悔讀書遲 - 顏真卿《勸學》",
                u"盛年不重來，一日難再晨 - 陶淵明《雜詩》",
                u"青青園中葵，朝露待日晞 - 漢樂府《長歌行》",
                u"兩岸青山相對出，孤帆一片日邊來 - 李白《望天門山》",
                u"千里鶯啼綠映紅，水村山郭酒旗風 - 杜牧《江南春》",
                u"竹外桃花三兩枝，春江水暖鴨先知 - 蘇軾《惠崇春江晚景》",
                u"等閒識得東風面，萬紫千紅總是春 - 朱熹《春日》",
                u"小荷才露尖尖角，早有蜻蜓立上頭 - 楊萬里《小池》",
                u"畢竟西湖六月中，風光不與四時同 - 楊萬里《曉出淨慈寺送林子方》",
                u"好一朵美麗的茉莉花 - 江蘇民歌《茉莉花》",
            },
            {  // traditional Chinese, afternoon
                u"下午好!",
                u"茶",
                u"鋤禾日當午，汗滴禾下土 - 李紳《憫農》",
                u"日長籬落無人過，惟有蜻蜓蛺蝶飛 - 范成大《四時田園雜興》",
                u"梅子留酸軟齒牙，芭蕉分綠與窗紗 - 楊萬里《閒居初夏午睡起》",
                u"日長睡起無情思，閒看兒童捉柳花 - 楊萬里《閒居初夏午睡起》",
                u"行到水窮處，坐看雲起時 - 王維《終南別業》",
                u"採菊東籬下，悠然見南山 - 陶淵明《飲酒》",
                u"山氣日夕佳，飛鳥相與還 - 陶淵明《飲酒》",
                u"白日依山盡，黃河入海流 - 王之渙《登鸛雀樓》",
                u"欲窮千里目，更上一層樓 - 王之渙《登鸛雀樓》",
                u"孤山寺北賈亭西，水面初平雲腳低 - 白居易《錢塘湖春行》",
                u"亂花漸欲迷人眼，淺草才能沒馬蹄 - 白居易《錢塘湖春行》",
                u"遠上寒山石徑斜，白雲生處有人家 - 杜牧《山行》",
                u"停車坐愛楓林晚，霜葉紅於二月花 - 杜牧《山行》",
                u"水光瀲灧晴方好，山色空蒙雨亦奇 - 蘇軾《飲湖上初晴後雨》",
                u"橫看成嶺側成峰，遠近高低各不同 - 蘇軾《題西林壁》",
                u"不識廬山真面目，只緣身在此山中 - 蘇軾《題西林壁》",
                u"半畝方塘一鑑開，天光雲影共徘徊 - 朱熹《觀書有感》",
                u"問渠那得清如許？為有源頭活水來 - 朱熹《觀書有感》",
                u"松下問童子，言師採藥去 - 賈島《尋隱者不遇》",
                u"只在此山中，雲深不知處 - 賈島《尋隱者不遇》",
                u"知之者不如好之者，好之者不如樂之者 - 孔子《論語》",
                u"三人行，必有我師焉 - 孔子《論語》",
                u"逝者如斯夫，不舍晝夜 - 孔子《論語》",
                u"跑馬溜溜的山上，一朵溜溜的雲喲 - 四川民歌《康定情歌》",
            },
            {  // traditional Chinese, evening
                u"晚上好!",
                u"唔  -.-",
                u"啊！",
                u"blue blue blue",
                u"那個... ...",
                u"聽說... ...",
                u"噗嗤",
                u"早點睡?",
                u"看本書?",
                u"彈彈琴？！",
                u"畫個小畫？",
                u"拉伸一個",
                u"床前明月光，疑是地上霜 - 李白《靜夜思》",
                u"舉頭望明月，低頭思故鄉 - 李白《靜夜思》",
                u"明月松間照，清泉石上流 - 王維《山居秋暝》",
                u"空山新雨後，天氣晚來秋 - 王維《山居秋暝》",
                u"人閒桂花落，夜靜春山空 - 王維《鳥鳴澗》",
                u"月出驚山鳥，時鳴春澗中 - 王維《鳥鳴澗》",
                u"夕陽無限好，只是近黃昏 - 李商隱《登樂遊原》",
                u"何當共剪西窗燭，卻話巴山夜雨時 - 李商隱《夜雨寄北》",
                u"月落烏啼霜滿天，江楓漁火對愁眠 - 張繼《楓橋夜泊》",
                u"姑蘇城外寒山寺，夜半鐘聲到客船 - 張繼《楓橋夜泊》",
                u"海上生明月，天涯共此時 - 張九齡《望月懷遠》",
                u"明月幾時有？把酒問青天 - 蘇軾《水調歌頭》",
                u"但願人長久，千里共嬋娟 - 蘇軾《水調歌頭》",
                u"野曠天低樹，江清月近人 - 孟浩然《宿建德江》",
                u"夜來風雨聲，花落知多少 - 孟浩然《春曉》",
                u"危樓高百尺，手可摘星辰 - 李白《夜宿山寺》",
                u"不敢高聲語，恐驚天上人 - 李白《夜宿山寺》",
                u"舉杯邀明月，對影成三人 - 李白《月下獨酌》",
                u"隨風潛入夜，潤物細無聲 - 杜甫《春夜喜雨》",
                u"露從今夜白，月是故鄉明 - 杜甫《月夜憶舍弟》",
                u"春宵一刻值千金，花有清香月有陰 - 蘇軾《春宵》",
                u"長亭外，古道邊，芳草碧連天 - 李叔同《送別》",
            },
        },
    };
    // A reference to the static array is returned, so no table is copied on any call.
    return all;
}

}  // namespace

// The bounds are inclusive, and anything outside both ranges falls through to evening. For
// example, 11 gives morning, 12 and 18 give afternoon, and 19, 4 and 0 give evening. So does an
// out-of-range value such as -1 or 24.
DayPeriod Greeter::dayPeriod(int hour) {
    if (hour >= 5 && hour <= 11) return DayPeriod::morning;
    if (hour >= 12 && hour <= 18) return DayPeriod::afternoon;
    return DayPeriod::evening;
}

// Only cn and tcn pick a Chinese row; every other LocLang value, sys included, reads row 0,
// English. The period is used directly as the column index, relying on the enum's declared order.
const std::vector<std::u16string>& Greeter::lines(LocLang lang, DayPeriod period) {
    int language = lang == LocLang::cn ? 1 : lang == LocLang::tcn ? 2 : 0;
    return tables()[language][static_cast<int>(period)];
}

// The calendar answers the hour as an optional; when it has none, no greeting is made rather than
// a guessed period. Otherwise the hour (for example 14, which gives afternoon) goes through
// dayPeriod and then to verse with the system generator.
std::optional<std::u16string> Greeter::greetingForNow() {
    auto hour = fnd::Calendar::current().component(fnd::UnitHour, fnd::Date::now());
    if (!hour) return std::nullopt;
    return verse(dayPeriod(*hour));
}

// Adapts fnd::randomBelow to the RandomBelow signature so both overloads share one selection path.
std::optional<std::u16string> Greeter::verse(DayPeriod period) {
    return verse(period, [](std::uint32_t bound) { return fnd::randomBelow(bound); });
}

// The language is read on each call, so a change of interface language takes effect on the next
// greeting without any cache to clear.
std::optional<std::u16string> Greeter::verse(DayPeriod period, const RandomBelow& randomBelow) {
    LocLang lang = curLocLang();
    // sys is not expected from curLocLang; it is logged as an error and then treated as English
    // instead of failing the greeting.
    if (lang == LocLang::sys) {
        logErr("curLocLang should never return .sys - fallthrough to .en");
        lang = LocLang::en;
    }
    const auto& table = lines(lang, period);
    // A table emptied by a later edit yields no greeting rather than a draw with bound 0.
    if (table.empty()) return std::nullopt;
    // The table size narrows to 32 bits for the generator's bound; a table of 13 lines asks for a
    // value in 0 to 12.
    std::uint32_t index = randomBelow(static_cast<std::uint32_t>(table.size()));
    // An injected generator may break its contract. If a bound of 13 comes back as 13, the bad
    // index is reported and no greeting is returned, instead of reading past the table's end.
    if (index >= table.size()) {
        er("Greeter random index out of range: " + std::to_string(index));
        return std::nullopt;
    }
    return table[index];
}

}  // namespace zendle
