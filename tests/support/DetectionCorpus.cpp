/*
 * Builds the encoding-detection corpus in memory. Each entry of the Files table pairs an iconv
 * code set with a sample of UTF-8 text. DetectionCorpus turns every entry into two files, the
 * short sample and then the long one, and converts each to the code page with Iconv, so the 23
 * entries give 46 files in table order. ReadsAsWritten checks that a decoding of a file's bytes
 * gives back its text, comparing both sides after NFC composition and with line breaks made CR LF.
 */
#include "DetectionCorpus.h"

#include <iconv.h>
#include <string>

#include "platform/LineBreaks.h"
#include "platform/files/TextCodec.h"

namespace {

// Locale names the language of the sample. Short is one sentence, and Long is several sentences
// with LF breaks that ends in a line break. Both are UTF-8 literals, read with QString::fromUtf8.
struct TSample {
    const char *Locale;
    const char *Short;
    const char *Long;
};

// Written for this corpus: plain accounts of a day out, as people write them.
const TSample SimplifiedChinese{
    "zh_CN", "今天下午我们在图书馆讨论了新项目的计划。",
    "这个周末天气很好，我和几个朋友一起去了城外的山上。早上七点出发，坐了一个多小时的公共汽车才到山脚下。"
    "山路不算太陡，但是人很多，大家走得都很慢。中午我们在半山腰的小饭馆吃了面条，老板说这里的水是从山泉里"
    "打来的，所以味道特别好。下午继续往上爬，到了山顶已经三点多了。从山顶往下看，整个城市都在脚下，远处的"
    "河流像一条银色的带子。\n回家的路上大家都很累，但是心情非常愉快，约好下个月再来一次。\n"};
// A sample can serve more than one code set in the table below. Its text must therefore use only
// characters that each of those code sets can hold; otherwise Iconv returns an empty byte array
// for that file.
const TSample TraditionalChinese{
    "zh_TW", "這本書的作者是一位住在台北的年輕老師。",
    "香港的夜景非常有名，每天晚上都有很多遊客到山頂看燈光。我第一次去的時候是坐纜車上去的，車廂很擠，但是"
    "窗外的風景讓人忘記了一切。山頂的餐廳提供各種點心，我們點了蝦餃、燒賣和叉燒包，味道都很好。\n吃完飯以後"
    "我們沿著小路散步，一邊聊天一邊欣賞維多利亞港兩岸的高樓大廈。朋友說，如果天氣晴朗，還可以看到遠處的離島。"
    "那天晚上的經歷讓我決定以後每年都要回來看看。\n"};
const TSample Japanese{
    "ja_JP", "明日の会議は午後三時から始まります。",
    "先週の日曜日、私は家族と一緒に京都へ旅行に行きました。朝早く新幹線に乗って、二時間ほどで京都駅に着き"
    "ました。まず清水寺を訪れましたが、観光客がとても多くて驚きました。お昼は近くの小さな店で湯豆腐を食べ"
    "ました。\n午後は金閣寺と嵐山を見て回り、竹林の中を散歩しました。夕方になると少し寒くなったので、温かい"
    "お茶を飲みながら休憩しました。帰りの電車の中で、子供たちは疲れてすぐに眠ってしまいました。\n"};
const TSample Korean{
    "ko_KR", "오늘 저녁에 친구들과 함께 영화를 보러 갑니다.",
    "지난 주말에 우리 가족은 부산에 여행을 다녀왔습니다. 아침 일찍 기차를 타고 출발해서 점심 무렵에 "
    "도착했습니다. 해운대 해수욕장에는 사람들이 아주 많았고, 바다는 생각보다 훨씬 맑고 아름다웠습니다. "
    "저녁에는 자갈치 시장에 가서 신선한 회를 먹었는데, 가격도 적당하고 맛도 정말 좋았습니다.\n다음 날에는 "
    "감천 문화 마을을 구경하면서 알록달록한 집들과 골목길 사진을 많이 찍었습니다. 돌아오는 기차 안에서 "
    "아이들은 다음에도 꼭 다시 오자고 말했습니다.\n"};
const TSample Polish{
    "pl_PL", "Wczoraj wieczorem poszliśmy z żoną na spacer nad rzeką.",
    "W zeszłą sobotę pojechaliśmy całą rodziną do Krakowa. Pociąg odjechał wcześnie rano, więc wszyscy byli "
    "jeszcze trochę zaspani. Na miejscu najpierw poszliśmy na Rynek Główny, gdzie kupiliśmy obwarzanki i "
    "posłuchaliśmy hejnału z wieży Kościoła Mariackiego. Potem zwiedziliśmy Wawel, a dzieci bardzo chciały "
    "zobaczyć smoka.\nPo południu zjedliśmy pierogi w małej restauracji na Kazimierzu. Wieczorem, zmęczeni ale "
    "szczęśliwi, wróciliśmy do domu i obiecaliśmy sobie, że przyjedziemy tu znowu jesienią.\n"};
const TSample Czech{
    "cs_CZ", "Zítra ráno pojedeme vlakem do Brna za babičkou.",
    "Minulý týden jsme byli s přáteli na horách v Krkonoších. Počasí bylo krásné, svítilo slunce a sníh se "
    "třpytil na stromech. Každý den jsme chodili na dlouhé procházky a večer jsme seděli u krbu v malé chatě. "
    "Jednou jsme vyšli až na Sněžku, odkud byl nádherný výhled do Polska i do Čech.\nCestou zpět jsme se zastavili "
    "v hospodě na teplý čaj a guláš. Všichni jsme se shodli, že to byla nejlepší dovolená za poslední roky.\n"};
const TSample Russian{
    "ru_RU", "Завтра утром мы поедем на дачу к бабушке.",
    "В прошлое воскресенье мы всей семьёй ездили за город. Утром было прохладно, но к обеду выглянуло солнце и "
    "стало совсем тепло. Мы долго гуляли по лесу, собирали грибы и ягоды, а дети бегали по поляне и играли в мяч. "
    "Потом развели костёр, пожарили сосиски и пили горячий чай из термоса.\nДедушка рассказывал истории о своём "
    "детстве, и все слушали его с большим интересом. Домой вернулись уже поздно вечером, уставшие, но очень "
    "довольные этим днём.\n"};
const TSample Bulgarian{
    "bg_BG", "Утре ще ходим на море с цялото семейство.",
    "Миналото лято прекарахме две седмици в малко село близо до Созопол. Всяка сутрин ходехме на плажа, а "
    "следобед се разхождахме из стария град и разглеждахме дървените къщи. Вечер ядяхме прясна риба в таверна "
    "до пристанището и слушахме как рибарите разказват за деня си.\nДецата научиха много нови думи и си "
    "намериха приятели. Това беше една от най-хубавите ни ваканции.\n"};
const TSample French{
    "fr_FR", "Le café est fermé le dimanche, mais la boulangerie est ouverte.",
    "L'été dernier, nous avons passé deux semaines en Provence chez des amis. Chaque matin, nous allions au marché "
    "acheter des légumes frais, du fromage et des fruits. L'après-midi, il faisait très chaud, alors nous restions "
    "à l'ombre des platanes à lire ou à discuter.\nLe soir, nous dînions sur la terrasse en regardant le soleil se "
    "coucher derrière les collines. Les enfants ont appris à nager dans la rivière. Ce séjour était si agréable "
    "que nous avons déjà réservé la même maison pour l'année prochaine.\n"};
const TSample German{
    "de_DE", "Die Straßenbahn fährt heute wegen Bauarbeiten nicht.",
    "Am vergangenen Wochenende sind wir mit den Fahrrädern an den Bodensee gefahren. Das Wetter war herrlich, und "
    "wir haben unterwegs mehrere Pausen in kleinen Dörfern gemacht. In Überlingen haben wir Kaffee getrunken und "
    "ein großes Stück Kuchen gegessen.\nAm Nachmittag sind wir mit der Fähre nach Konstanz übergesetzt und durch "
    "die schöne Altstadt gebummelt. Abends waren wir müde, aber glücklich.\n"};
// Used only with ISO-8859-15; it holds the euro sign and œ, which that code set encodes.
const TSample FrenchWithEuro{
    "fr_FR", "Le cœur de l'œuvre coûte 20 € en été.",
    "Au marché de Noël, une tasse de vin chaud coûte 3 € et une part de bûche 4,50 €. Ma sœur a acheté un œuf en "
    "chocolat pour les enfants, et nous avons goûté aux spécialités régionales.\nLe soir, nous sommes rentrés "
    "à pied sous la neige, le cœur léger et les poches un peu plus vides qu'au départ.\n"};
const TSample Greek{
    "el_GR", "Αύριο το πρωί θα πάμε στη θάλασσα με τα παιδιά.",
    "Το περασμένο καλοκαίρι περάσαμε δύο εβδομάδες σε ένα μικρό νησί των Κυκλάδων. Κάθε πρωί κολυμπούσαμε στα "
    "καθαρά νερά και μετά τρώγαμε πρωινό σε μια ταβέρνα δίπλα στο λιμάνι. Ο ιδιοκτήτης ήταν πολύ φιλικός και μας "
    "έλεγε ιστορίες για το νησί.\nΤο απόγευμα περπατούσαμε στα στενά δρομάκια του χωριού και βλέπαμε το "
    "ηλιοβασίλεμα από το κάστρο. Ήταν οι καλύτερες διακοπές μας.\n"};
// Used only with ISO-8859-7, in place of the Greek sample.
const TSample GreekWithAlpha{
    "el_GR", "Άννα, η Άρτεμις έρχεται αύριο στην Αθήνα.",
    "Άνοιξη στην Αθήνα: η Άννα και η Άρτεμις περπατούν κάτω από την Ακρόπολη και μιλούν για το ταξίδι τους. Άλλοι "
    "φίλοι έρχονται το Σάββατο από τη Θεσσαλονίκη.\nΌλοι μαζί θα φάνε σε μια μικρή ταβέρνα στην Πλάκα.\n"};
const TSample Turkish{
    "tr_TR", "Yarın sabah erkenden İstanbul'a gideceğiz.",
    "Geçen hafta sonu ailemle birlikte Kapadokya'ya gittik. Sabah çok erken kalkıp balon turuna katıldık ve gün "
    "doğarken vadilerin üzerinde süzüldük. Manzara gerçekten büyüleyiciydi; peri bacaları güneşin ışığında altın "
    "gibi parlıyordu.\nÖğle yemeğinde yöresel bir lokantada testi kebabı yedik. Öğleden sonra yeraltı şehrini "
    "gezdik. Akşam otele döndüğümüzde hepimiz çok yorgunduk ama çok mutluyduk.\n"};
const TSample Hebrew{
    "he_IL", "מחר בבוקר אנחנו נוסעים לים עם הילדים.",
    "בשבוע שעבר נסענו כל המשפחה לירושלים. בבוקר טיילנו בעיר העתיקה וביקרנו בשווקים הצבעוניים. אכלנו פלאפל טעים "
    "בדוכן קטן ושתינו מיץ תפוזים טרי.\nאחר הצהריים הלכנו למוזיאון ישראל וראינו את מגילות ים המלח. בערב חזרנו "
    "הביתה עייפים אבל מרוצים, והבטחנו לעצמנו לחזור שוב בקרוב.\n"};
const TSample Arabic{
    "ar_SA", "سنذهب غدا إلى السوق لشراء الخضار والفواكه.",
    "في الأسبوع الماضي سافرنا مع العائلة إلى مدينة الإسكندرية. كان الجو جميلا والبحر هادئا، فقضينا معظم الوقت على "
    "الشاطئ. في الصباح كنا نسبح ونلعب بالكرة، وفي المساء نتمشى على الكورنيش ونأكل الذرة المشوية.\nزرنا أيضا "
    "مكتبة الإسكندرية وقلعة قايتباي التاريخية. عدنا إلى البيت متعبين لكن سعداء.\n"};
const TSample Lithuanian{
    "lt_LT", "Rytoj mes važiuosime į kaimą pas senelius.",
    "Praėjusį savaitgalį visa šeima keliavome į Palangą. Oras buvo šiltas ir saulėtas, todėl daug laiko "
    "praleidome paplūdimyje. Vaikai statė smėlio pilis ir maudėsi jūroje, o mes ilsėjomės ir skaitėme knygas.\n"
    "Sekmadienį aplankėme Gintaro muziejų ir sužinojome daug įdomių dalykų apie Baltijos gintarą. Grįžome namo "
    "pavargę, bet labai laimingi.\n"};
const TSample Vietnamese{
    "vi_VN", "Ngày mai chúng tôi sẽ đi thăm bà ngoại ở quê.",
    "Mùa hè năm ngoái, gia đình tôi đã đi du lịch Đà Nẵng và Hội An. Buổi sáng chúng tôi tắm biển, nước trong "
    "xanh và cát trắng mịn. Buổi chiều cả nhà đi dạo phố cổ Hội An, ngắm những ngôi nhà cổ và những chiếc đèn "
    "lồng đủ màu sắc.\nChúng tôi ăn cao lầu và bánh mì rất ngon. Đó là một chuyến đi đáng nhớ của cả gia đình.\n"};
const TSample Thai{
    "th_TH", "พรุ่งนี้เช้าเราจะไปตลาดกับคุณแม่",
    "เมื่อสุดสัปดาห์ที่แล้ว ครอบครัวของเราไปเที่ยวเชียงใหม่ด้วยกัน เราออกเดินทางแต่เช้าตรู่และไปถึงตอนบ่าย "
    "อากาศที่นั่นเย็นสบายกว่าที่กรุงเทพมาก ตอนเย็นเราไปเดินเล่นที่ถนนคนเดินและซื้อของที่ระลึกหลายอย่าง\n"
    "วันรุ่งขึ้นเราขึ้นไปไหว้พระที่ดอยสุเทพและชมวิวเมืองจากบนภูเขา ทุกคนมีความสุขและอยากกลับไปเที่ยวอีกครั้ง\n"};

// Russian serves CP1251, KOI8-R and ISO-8859-5, and Polish and Czech each serve CP1250 and
// ISO-8859-2, so the same text appears in several encodings. The order of this table sets the
// order of the corpus.
const struct {
    const char *Codeset;
    const TSample *Sample;
} Files[] = {
    {"GB18030", &SimplifiedChinese}, {"BIG5-HKSCS", &TraditionalChinese}, {"CP932", &Japanese},
    {"CP949", &Korean},              {"CP1250", &Polish},                 {"CP1250", &Czech},
    {"CP1251", &Russian},            {"CP1251", &Bulgarian},              {"CP1252", &French},
    {"CP1252", &German},             {"CP1253", &Greek},                  {"CP1254", &Turkish},
    {"CP1255", &Hebrew},             {"CP1256", &Arabic},                 {"CP1257", &Lithuanian},
    {"CP1258", &Vietnamese},         {"CP874", &Thai},                    {"KOI8-R", &Russian},
    {"ISO-8859-2", &Polish},         {"ISO-8859-2", &Czech},              {"ISO-8859-5", &Russian},
    {"ISO-8859-7", &GreekWithAlpha}, {"ISO-8859-15", &FrenchWithEuro},
};

QByteArray Iconv(const QByteArray &utf8, const char *codeset)
{
    // Converts from UTF-8 to codeset. A code set name that iconv does not know makes iconv_open
    // fail, and the result is an empty array.
    const iconv_t converter = iconv_open(codeset, "UTF-8");
    if (converter == iconv_t(-1))
        return {};
    // Each input character takes at least one UTF-8 byte and at most four bytes in these code
    // sets, so four output bytes per input byte cannot run out. The 16 spare bytes leave room for
    // the final flush.
    std::string output(size_t(utf8.size()) * 4 + 16, '\0');
    // iconv takes a non-const input pointer, and the cast only fits that signature.
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *out = output.data();
    size_t outLeft = output.size();
    // The second call, with no input, writes any closing shift sequence. A character the code set
    // cannot hold, or any other failure in either call, makes the result empty.
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1) &&
                           iconv(converter, nullptr, nullptr, &out, &outLeft) != size_t(-1);
    iconv_close(converter);
    // The length of the result is how far the output pointer advanced.
    return converted ? QByteArray(output.data(), out - output.data()) : QByteArray();
}

} // namespace

QList<TCorpusFile> DetectionCorpus()
{
    QList<TCorpusFile> corpus;
    for (const auto &file : Files) {
        // For each entry, the short sample comes first and the long one second.
        for (const bool isLong : {false, true}) {
            const QString text = QString::fromUtf8(isLong ? file.Sample->Long : file.Sample->Short);
            // Text keeps its LF breaks, and the bytes are converted from that same text, so they
            // carry LF too.
            corpus.append({QString::fromLatin1(file.Codeset), QString::fromLatin1(file.Sample->Locale), isLong, text,
                           Iconv(text.toUtf8(), file.Codeset)});
        }
    }
    return corpus;
}

bool ReadsAsWritten(const TCorpusFile &file, const QString &text)
{
    // Both sides are composed to NFC, so e followed by a combining acute equals é as one code
    // point. Only file.Text is given CR LF breaks, so text must already carry them.
    return text.normalized(QString::NormalizationForm_C) ==
           WithCrLfBreaks(file.Text).normalized(QString::NormalizationForm_C);
}
