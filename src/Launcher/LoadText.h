// The launcher's fixed texts: one record of 55 fields with their default texts, and the
// single instance the launcher reads (LoadText::Instance()).
#pragma once

#include <string>
#include <vector>

namespace Launcher {

// clang-format off
#define TOWERSTACK_LAUNCHER_TEXTS(X)                                                                              \
  X(Label_Load_Progress, "正在下载资源文件，请耐心等待\n当前下载速度：{0}/s 资源文件大小：{1}")                     \
  X(Label_Load_FirstUnpack, "首次进入游戏，正在初始化游戏资源...（此过程不消耗网络流量）")                          \
  X(Label_Load_Unpacking, "正在更新本地资源版本，请耐心等待...（此过程不消耗网络流量）")                            \
  X(Label_Load_Checking, "检测版本文件{0}...")                                                                     \
  X(Label_Load_Checked, "最新版本检测完成")                                                                        \
  X(Label_Load_Package, "当前使用的版本过低，请下载安装最新版本")                                                  \
  X(Label_Load_Plantform, "当前使用的版本过低，请前往应用商店安装最新版本")                                        \
  X(Label_Load_Notice, "检测到可选资源更新，推荐完成更新提升游戏体验")                                             \
  X(Label_Load_Force, "检测到版本更新，取消更新将导致无法进入游戏")                                                \
  X(Label_Load_Force_WIFI,                                                                                        \
    "检测到有新的游戏内容需要更新，更新包大小<color=#BA3026>{0}</color>, "                                          \
    "取消更新将导致无法进入游戏，您当前已为<color=#BA3026>wifi网络</color>，请开始更新")                            \
  X(Label_Load_Force_NO_WIFI,                                                                                     \
    "检测到有新的游戏内容需要更新，更新包大小<color=#BA3026>{0}</color>, 取消更新将导致无法进入游戏，请开始更新")   \
  X(Label_Load_Error, "更新参数错误{0}，请点击确定重新启动游戏")                                                   \
  X(Label_Load_FirstEntrerGame_Error, "首次进入游戏资源异常")                                                      \
  X(Label_Load_UnpackComplete, "正在加载最新资源文件...（此过程不消耗网络流量）")                                  \
  X(Label_Load_UnPackError, "资源解压失败，请点击确定重新启动游戏")                                                \
  X(Label_Load_Load_Progress, "正在载入...{0}%")                                                                   \
  X(Label_Load_Download_Progress, "正在下载...{0}%")                                                               \
  X(Label_Load_Load_Complete, "载入完成")                                                                          \
  X(Label_Load_Init, "初始化...")                                                                                  \
  X(Label_Net_UnReachable, "当前网络不可用，请检查本地网络设置后点击确认进行重试")                                 \
  X(Label_Net_ReachableViaCarrierDataNetwork, "当前是移动网络，是否继续下载")                                      \
  X(Label_Net_Error, "网络异常，请重试")                                                                           \
  X(Label_Net_Changed, "网络切换,正在尝试重连,{0}次")                                                              \
  X(Label_Data_Empty, "数据异常")                                                                                  \
  X(Label_Memory_Low, "初始化资源加载失败，请检查本地内存是否充足")                                                \
  X(Label_Memory_Low_Load, "内存是否充足,无法更新")                                                                \
  X(Label_Memory_UnZip_Low, "内存不足，无法解压")                                                                  \
  X(Label_App_id, "游戏版本号:{0}")                                                                                \
  X(Label_Res_id, "资源版本号:{0}")                                                                                \
  X(Label_Clear_Comfirm, "是否清理本地资源?(清理完成后会关闭游戏且重新下载最新资源)")                              \
  X(Label_RestartApp, "本次更新需要重启应用，请点击确定重新启动游戏")                                              \
  X(Label_DownLoadFailed, "网络太慢，是否继续下载")                                                                \
  X(Label_ClearConfig, "清除环境配置，需要重启应用")                                                               \
  X(Label_RegionInfoIllegal, "区服信息为空")                                                                       \
  X(Label_RemoteUrlisNull, "热更地址为空")                                                                         \
  X(Label_FirstPackageNotFound, "首包资源加载失败")                                                                \
  X(Label_RequestReginInfo, "正在请求区服信息{0}次")                                                               \
  X(Label_RequestTimeOut, "请求区服信息超时,是否重试？")                                                           \
  X(Label_Region_ArgumentError, "参数错误")                                                                        \
  X(Label_Region_IndexOutOfRange, "索引越界")                                                                      \
  X(Label_Region_NonConfigApplication, "未配置此应用")                                                             \
  X(Label_Region_SystemError, "系统异常")                                                                          \
  X(Label_PreventionOfAddiction,                                                                                  \
    "TowerStack 开发组 版权所有 软件登记号：待登记\n"                                                               \
    "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。") \
  X(Label_Btn_Update, "确定")                                                                                      \
  X(Label_Btn_Ignore, "取消")                                                                                      \
  X(Label_Btn_Package, "更新")                                                                                     \
  X(Label_Dlc_ConfigVerificateStage, "配置校验中...")                                                              \
  X(Label_Dlc_ConfigLoadingStage, "下载配置中...")                                                                 \
  X(Label_Dlc_AssetsLoading, "下载资源中...")                                                                      \
  X(Label_Dlc_LoadingFinish, "下载结束")                                                                           \
  X(Label_Dlc_Load_Force_WIFI,                                                                                    \
    "检测到有新的游戏内容需要更新, 取消更新将导致无法进入游戏，您当前已为<color=#BA3026>wifi网络</color>，请开始更新") \
  X(Label_Dlc_Load_Force_NO_WIFI, "检测到有新的游戏内容需要更新, 取消更新将导致无法进入游戏，请开始更新")          \
  X(Label_Had_Update, "检测到有版本更新...")                                                                       \
  X(Label_RequestVersionIng, "正在向服务器请求版本信息中...")                                                      \
  X(Label_RequestVersionInfo, "正在向服务器请求版本信息{0}次")
// clang-format on

struct TextMode {
// Turns each X(name, text) entry into a member whose initial value is the text of the list:
// X(Label_Btn_Update, "确定") becomes std::string Label_Btn_Update = "确定";. The name is also the
// JSON key of the text, because FieldNames and Field turn it into a string, so renaming an entry
// changes the key that a text table has to use. With the defaults in the members, a newly made
// TextMode already holds the full set of texts, which InitConfigData needs for the fields that a
// table leaves out.
#define TOWERSTACK_LAUNCHER_TEXT_FIELD(name, text) std::string name = text;
  // The same list is expanded again for the name table and for the lookup, so one added entry
  // changes members, names and lookup together. This agreement lets InitConfigData dereference
  // Field(name) for every name from FieldNames without a null test. A member written by hand
  // beside this expansion would be in neither, and a text table could not set it. Code also reads
  // fields directly, such as Label_App_id and Label_Btn_Ignore, so removing those entries stops
  // the launcher from compiling.
  TOWERSTACK_LAUNCHER_TEXTS(TOWERSTACK_LAUNCHER_TEXT_FIELD)
#undef TOWERSTACK_LAUNCHER_TEXT_FIELD

  // Field names in declaration order.
  static const std::vector<std::string>& FieldNames();
  // The field of that name, or nullptr.
  std::string* Field(const std::string& name);
};

// The texts in use, read as plain members. Some hold numbered placeholders that are filled where
// the text is shown: Label_App_id is "游戏版本号:{0}", and the argument "1.2.0" gives "游戏版本号:1.2.0". A
// table that replaces such a text has to keep the {0}, since FormatText drops an argument that
// finds no placeholder without any notice. The screens set their labels when they wake or are
// refreshed, so a table loaded later does not reach a label until code sets it again.
class LoadText : public TextMode {
 public:
  // The first call creates the instance and it lasts until the program ends. The launcher's
  // screens and style configuration belong to the application instead, so replaced texts carry
  // over to a new application in the same process while those do not. Hold the result by
  // reference, as UILoadUpdate and LoadStyle do, because a copy would miss later replacements. The
  // language builds the instance only once even when first calls coincide, but no lock guards the
  // fields, so InitConfigData must not overlap with reads on another thread.
  static LoadText& Instance();
  // Replaces every text from a JSON object keyed by field name; with no asset (nullptr)
  // the texts stay. A text that is not such an object changes nothing and returns false.
  bool InitConfigData(const std::string* assetText);
};

// "{0}", "{1}"... replaced by the arguments in order.
std::string FormatText(std::string text, const std::vector<std::string>& args);

}  // namespace Launcher
