<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TColorCombo</name>
    <message>
        <source>Black</source>
        <translation>黑色</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>栗色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>橄榄色</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>藏青色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>蓝绿色</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>银色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>亮绿色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>品红色</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>青色</translation>
    </message>
    <message>
        <source>White</source>
        <translation>白色</translation>
    </message>
    <message>
        <source>More Colors...</source>
        <translation>更多颜色...</translation>
    </message>
</context>
<context>
    <name>TColorShape</name>
    <message>
        <source>Click to choose a colour</source>
        <translation>单击选择颜色</translation>
    </message>
</context>
<context>
    <name>TDesignHistory</name>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>文字颜色</translation>
    </message>
    <message>
        <source>Character Set</source>
        <translation>字符集</translation>
    </message>
    <message>
        <source>Font Style</source>
        <translation>字形</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Background Picture</source>
        <translation>背景图片</translation>
    </message>
    <message>
        <source>Background Mode</source>
        <translation>背景模式</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Texture Picture</source>
        <translation>纹理图片</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>渐变</translation>
    </message>
    <message>
        <source>Gradient Style</source>
        <translation>渐变样式</translation>
    </message>
    <message>
        <source>Gradient Start Color</source>
        <translation>渐变起始色</translation>
    </message>
    <message>
        <source>Gradient End Color</source>
        <translation>渐变结束色</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>模糊</translation>
    </message>
    <message>
        <source>Horz Mirror</source>
        <translation>水平镜像</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>杂色</translation>
    </message>
    <message>
        <source>Outline</source>
        <translation>描边</translation>
    </message>
    <message>
        <source>Shadow Alpha</source>
        <translation>阴影透明度</translation>
    </message>
    <message>
        <source>Shadow Blur</source>
        <translation>阴影模糊</translation>
    </message>
    <message>
        <source>Shadow Color</source>
        <translation>阴影颜色</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>Shadow Offset X</source>
        <translation>阴影水平偏移</translation>
    </message>
    <message>
        <source>Shadow Offset Y</source>
        <translation>阴影垂直偏移</translation>
    </message>
    <message>
        <source>Spray</source>
        <translation>喷溅</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>纹理</translation>
    </message>
    <message>
        <source>Texture Mode</source>
        <translation>纹理模式</translation>
    </message>
    <message>
        <source>Vert Mirror</source>
        <translation>垂直镜像</translation>
    </message>
    <message>
        <source>Layout</source>
        <translation>布局</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>透明</translation>
    </message>
    <message>
        <source>Stroke</source>
        <translation>描边</translation>
    </message>
    <message>
        <source>Stroke Width</source>
        <translation>描边宽度</translation>
    </message>
    <message>
        <source>Stroke Color</source>
        <translation>描边颜色</translation>
    </message>
    <message>
        <source>Stroke Alpha</source>
        <translation>描边透明度</translation>
    </message>
    <message>
        <source>Second Stroke</source>
        <translation>第二描边</translation>
    </message>
    <message>
        <source>Second Stroke Width</source>
        <translation>第二描边宽度</translation>
    </message>
    <message>
        <source>Second Stroke Color</source>
        <translation>第二描边颜色</translation>
    </message>
    <message>
        <source>Second Stroke Alpha</source>
        <translation>第二描边透明度</translation>
    </message>
    <message>
        <source>Glow</source>
        <translation>外发光</translation>
    </message>
    <message>
        <source>Glow Size</source>
        <translation>外发光大小</translation>
    </message>
    <message>
        <source>Glow Color</source>
        <translation>外发光颜色</translation>
    </message>
    <message>
        <source>Glow Alpha</source>
        <translation>外发光透明度</translation>
    </message>
    <message>
        <source>Inner Shadow</source>
        <translation>内阴影</translation>
    </message>
    <message>
        <source>Inner Shadow Offset X</source>
        <translation>内阴影水平偏移</translation>
    </message>
    <message>
        <source>Inner Shadow Offset Y</source>
        <translation>内阴影垂直偏移</translation>
    </message>
    <message>
        <source>Inner Shadow Blur</source>
        <translation>内阴影模糊</translation>
    </message>
    <message>
        <source>Inner Shadow Color</source>
        <translation>内阴影颜色</translation>
    </message>
    <message>
        <source>Inner Shadow Alpha</source>
        <translation>内阴影透明度</translation>
    </message>
    <message>
        <source>Bevel</source>
        <translation>斜面浮雕</translation>
    </message>
    <message>
        <source>Bevel Depth</source>
        <translation>斜面浮雕深度</translation>
    </message>
    <message>
        <source>Bevel Size</source>
        <translation>斜面浮雕大小</translation>
    </message>
    <message>
        <source>Bevel Angle</source>
        <translation>斜面浮雕角度</translation>
    </message>
    <message>
        <source>Bevel Highlight</source>
        <translation>斜面浮雕高光</translation>
    </message>
    <message>
        <source>Bevel Shadow Color</source>
        <translation>斜面浮雕阴影颜色</translation>
    </message>
</context>
<context>
    <name>TDocumentCommands</name>
    <message>
        <source>Symbol Files (*.sym)</source>
        <translation>符号文件 (*.sym)</translation>
    </message>
    <message>
        <source>Your changes will be lost if you don&apos;t save them.</source>
        <translation>如果不保存，您所做的更改将会丢失。</translation>
    </message>
    <message>
        <source>Do&amp;n&apos;t Save</source>
        <translation>不保存(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>恢复(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>丢弃(&amp;D)</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>是否保存对 %1 的更改？</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>打开 %1</translation>
    </message>
    <message>
        <source>it is not a symbol document this program can read</source>
        <translation>它不是本程序能读取的符号文档</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2. The design was left as it was.</source>
        <translation>无法打开“%1”：%2。设计保持不变。</translation>
    </message>
    <message>
        <source>The recovery copy could not be written: %1</source>
        <translation>无法写入恢复副本：%1</translation>
    </message>
    <message>
        <source>Glyphora did not close properly last time. Restore the unsaved changes to %1 from %2?</source>
        <translation>Glyphora 上次未正常关闭。是否恢复 %2 时对 %1 所做的未保存更改？</translation>
    </message>
    <message>
        <source>Restore Unsaved Design</source>
        <translation>恢复未保存的设计</translation>
    </message>
    <message>
        <source>The recovery file was damaged (%1) and has been set aside as %2.</source>
        <translation>恢复文件已损坏（%1），已另存为 %2。</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>Insert Text</source>
        <translation>插入文字</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: the file does not exist. The design was left as it was.</source>
        <translation>无法打开“%1”：文件不存在。设计保持不变。</translation>
    </message>
</context>
<context>
    <name>TEffectToolbars</name>
    <message>
        <source>Outline</source>
        <translation>描边</translation>
    </message>
    <message>
        <source>VertMirror</source>
        <translation>垂直镜像</translation>
    </message>
    <message>
        <source>HorzMirror</source>
        <translation>水平镜像</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation>前景色</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Shadow Color</source>
        <translation>阴影颜色</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>模糊</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>X </source>
        <translation>X </translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>杂色</translation>
    </message>
    <message>
        <source>Spray</source>
        <translation>喷溅</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>效果</translation>
    </message>
</context>
<context>
    <name>TExportCommands</name>
    <message>
        <source>The picture for printing cannot be read from &quot;%1&quot;</source>
        <translation>无法从“%1”读取要打印的图片</translation>
    </message>
    <message>
        <source>The preview has no picture to copy.</source>
        <translation>预览中没有可复制的图片。</translation>
    </message>
    <message>
        <source>SVG (*.svg)</source>
        <translation>SVG (*.svg)</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Outlines for cutting (*.svg *.eps)</source>
        <translation>切割轮廓 (*.svg *.eps)</translation>
    </message>
    <message>
        <source>3D model (*.stl *.obj)</source>
        <translation>3D 模型 (*.stl *.obj)</translation>
    </message>
</context>
<context>
    <name>TFontChooser</name>
    <message>
        <source>All Fonts</source>
        <translation>全部字体</translation>
    </message>
    <message>
        <source>Search fonts</source>
        <translation>搜索字体</translation>
    </message>
    <message>
        <source>Fonts that can draw the whole text: %1</source>
        <translation>能显示全部文字的字体：%1</translation>
    </message>
</context>
<context>
    <name>THelpWindow</name>
    <message>
        <source>Glyphora Help</source>
        <translation>Glyphora 帮助</translation>
    </message>
    <message>
        <source>&lt;h2&gt;The manual is not installed&lt;/h2&gt;&lt;p&gt;It was looked for in &lt;tt&gt;%1&lt;/tt&gt;.&lt;/p&gt;</source>
        <translation>&lt;h2&gt;未安装使用手册&lt;/h2&gt;&lt;p&gt;查找位置：&lt;tt&gt;%1&lt;/tt&gt;。&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>TInfoList</name>
    <message>
        <source>Pinyin:</source>
        <translation>拼音：</translation>
    </message>
    <message>
        <source>Means:</source>
        <translation>释义：</translation>
    </message>
</context>
<context>
    <name>TPanelTitle</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Auto Hide</source>
        <translation>自动隐藏</translation>
    </message>
    <message>
        <source>Dock</source>
        <translation>停靠</translation>
    </message>
</context>
<context>
    <name>TPicturePreview</name>
    <message>
        <source>No picture</source>
        <translation>无图片</translation>
    </message>
</context>
<context>
    <name>TPresetGallery</name>
    <message>
        <source>Save Look As Preset…</source>
        <translation>将外观存为预设…</translation>
    </message>
    <message>
        <source>%1 (your own: %2)</source>
        <translation>%1（自定义：%2）</translation>
    </message>
</context>
<context>
    <name>TRecentFiles</name>
    <message>
        <source>No Recent Files</source>
        <translation>无最近文件</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>清除列表(&amp;C)</translation>
    </message>
</context>
<context>
    <name>TSavePictureDialog</name>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Resolution (dpi):</source>
        <translation>分辨率 (dpi)：</translation>
    </message>
</context>
<context>
    <name>TSettingsPanel</name>
    <message>
        <source>Windows bitmaps (*.bmp)</source>
        <translation>Windows 位图 (*.bmp)</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
    </message>
    <message>
        <source>JPEG pictures (*.jpg *.jpeg *.jpe)</source>
        <translation>JPEG 图片 (*.jpg *.jpeg *.jpe)</translation>
    </message>
    <message>
        <source>All pictures (*.bmp *.png *.jpg *.jpeg *.jpe)</source>
        <translation>所有图片 (*.bmp *.png *.jpg *.jpeg *.jpe)</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Open Picture</source>
        <translation>打开图片</translation>
    </message>
    <message>
        <source>&amp;General</source>
        <translation>常规(&amp;G)</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
    <message>
        <source>Foreground Color:</source>
        <translation>前景色：</translation>
    </message>
    <message>
        <source>Background Color:</source>
        <translation>背景色：</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>质量</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>&amp;Styles</source>
        <translation>样式(&amp;S)</translation>
    </message>
    <message>
        <source>S&amp;hadow</source>
        <translation>阴影(&amp;H)</translation>
    </message>
    <message>
        <source>Show Shadow</source>
        <translation>显示阴影</translation>
    </message>
    <message>
        <source>Shadow Color:</source>
        <translation>阴影颜色：</translation>
    </message>
    <message>
        <source>Blur:</source>
        <translation>模糊：</translation>
    </message>
    <message>
        <source>Alpha:</source>
        <translation>透明度：</translation>
    </message>
    <message>
        <source>X Offset:</source>
        <translation>水平偏移：</translation>
    </message>
    <message>
        <source>Y Offset:</source>
        <translation>垂直偏移：</translation>
    </message>
    <message>
        <source>&amp;Texture</source>
        <translation>纹理(&amp;T)</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>平铺</translation>
    </message>
    <message>
        <source>Stretched</source>
        <translation>拉伸</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Select &amp;Picture</source>
        <translation>选择图片(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Clear Picture</source>
        <translation>清除图片(&amp;C)</translation>
    </message>
    <message>
        <source>G&amp;radual</source>
        <translation>渐变(&amp;R)</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Start Color:</source>
        <translation>起始色：</translation>
    </message>
    <message>
        <source>End Color:</source>
        <translation>结束色：</translation>
    </message>
    <message>
        <source>Left To Right</source>
        <translation>从左到右</translation>
    </message>
    <message>
        <source>Right To Left</source>
        <translation>从右到左</translation>
    </message>
    <message>
        <source>Top To Bottom</source>
        <translation>从上到下</translation>
    </message>
    <message>
        <source>Bottom To Top</source>
        <translation>从下到上</translation>
    </message>
    <message>
        <source>Center To Left Right</source>
        <translation>从中间到左右</translation>
    </message>
    <message>
        <source>Center To Top Buttom</source>
        <translation>从中间到上下</translation>
    </message>
    <message>
        <source>&amp;Other</source>
        <translation>其他(&amp;O)</translation>
    </message>
    <message>
        <source>Angle:</source>
        <translation>角度：</translation>
    </message>
    <message>
        <source>Noise:</source>
        <translation>杂色：</translation>
    </message>
    <message>
        <source>Spray:</source>
        <translation>喷溅：</translation>
    </message>
    <message>
        <source>Outline</source>
        <translation>描边</translation>
    </message>
    <message>
        <source>HorzMirror</source>
        <translation>水平镜像</translation>
    </message>
    <message>
        <source>VertMirror</source>
        <translation>垂直镜像</translation>
    </message>
    <message>
        <source>Stroke</source>
        <translation>描边</translation>
    </message>
    <message>
        <source>Show Stroke</source>
        <translation>显示描边</translation>
    </message>
    <message>
        <source>A ring of colour around the characters, behind their fill</source>
        <translation>文字外围的一圈颜色，位于文字填充之后</translation>
    </message>
    <message>
        <source>Second Stroke</source>
        <translation>第二描边</translation>
    </message>
    <message>
        <source>Show Second Stroke</source>
        <translation>显示第二描边</translation>
    </message>
    <message>
        <source>A second ring outside the first, for a double outline</source>
        <translation>第一圈之外的第二圈，形成双重描边</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>宽度：</translation>
    </message>
    <message>
        <source>Width of the ring in pixels</source>
        <translation>描边宽度（像素）</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>颜色：</translation>
    </message>
    <message>
        <source>Opacity of the ring in percent</source>
        <translation>描边不透明度（百分比）</translation>
    </message>
    <message>
        <source>Str&amp;oke</source>
        <translation>描边(&amp;O)</translation>
    </message>
    <message>
        <source>Show Glow</source>
        <translation>显示外发光</translation>
    </message>
    <message>
        <source>A soft halo around the characters and their strokes</source>
        <translation>环绕文字及其描边的柔和光晕</translation>
    </message>
    <message>
        <source>How far the glow reaches, in pixels</source>
        <translation>发光范围（像素）</translation>
    </message>
    <message>
        <source>Opacity of the glow in percent</source>
        <translation>发光不透明度（百分比）</translation>
    </message>
    <message>
        <source>Show Inner Shadow</source>
        <translation>显示内阴影</translation>
    </message>
    <message>
        <source>A shadow inside the characters, as if they were cut into the surface</source>
        <translation>文字内部的阴影，如同刻入表面</translation>
    </message>
    <message>
        <source>How far the shadow&apos;s edge softens, in pixels</source>
        <translation>阴影边缘的柔化范围（像素）</translation>
    </message>
    <message>
        <source>Opacity of the shadow in percent</source>
        <translation>阴影不透明度（百分比）</translation>
    </message>
    <message>
        <source>Shift of the shadow to the right (negative: left)</source>
        <translation>阴影向右偏移（负值向左）</translation>
    </message>
    <message>
        <source>Shift of the shadow downwards (negative: up)</source>
        <translation>阴影向下偏移（负值向上）</translation>
    </message>
    <message>
        <source>Inner Shadow</source>
        <translation>内阴影</translation>
    </message>
    <message>
        <source>Show Bevel</source>
        <translation>显示斜面浮雕</translation>
    </message>
    <message>
        <source>Raise the characters and light them from one side</source>
        <translation>使文字凸起并从一侧照亮</translation>
    </message>
    <message>
        <source>Depth:</source>
        <translation>深度：</translation>
    </message>
    <message>
        <source>Strength of the light and shade in percent</source>
        <translation>明暗强度（百分比）</translation>
    </message>
    <message>
        <source>Width of the slope from the edge inwards, in pixels</source>
        <translation>斜面自边缘向内的宽度（像素）</translation>
    </message>
    <message>
        <source>Light:</source>
        <translation>光源：</translation>
    </message>
    <message>
        <source>Direction the light comes from, in degrees (90: from above, 135: from the upper left)</source>
        <translation>光线照来的方向（度；90：来自上方，135：来自左上方）</translation>
    </message>
    <message>
        <source>Highlight:</source>
        <translation>高光：</translation>
    </message>
    <message>
        <source>Shadow:</source>
        <translation>阴影：</translation>
    </message>
    <message>
        <source>Bevel</source>
        <translation>斜面浮雕</translation>
    </message>
    <message>
        <source>&amp;Inside</source>
        <translation>内部(&amp;I)</translation>
    </message>
    <message>
        <source>Text &amp;Layout</source>
        <translation>文字排版(&amp;L)</translation>
    </message>
    <message>
        <source>Letter spacing:</source>
        <translation>字间距：</translation>
    </message>
    <message>
        <source>Extra space between two characters, in pixels; negative values draw them closer</source>
        <translation>两个字符之间增加的距离（像素）；负值使字符靠得更近</translation>
    </message>
    <message>
        <source>Line spacing:</source>
        <translation>行距：</translation>
    </message>
    <message>
        <source>Distance from one line (or column) to the next, in percent of the font&apos;s line height; 100 % is the font&apos;s own</source>
        <translation>相邻两行（或两列）之间的距离，以字体行高的百分比表示；100% 即字体本身的行距</translation>
    </message>
    <message>
        <source>Vertical text</source>
        <translation>竖排文字</translation>
    </message>
    <message>
        <source>Characters from top to bottom, lines as columns from right to left, with the font&apos;s vertical punctuation</source>
        <translation>文字从上到下排列，各行成为从右到左的列，并使用字体的竖排标点</translation>
    </message>
    <message>
        <source>Warp</source>
        <translation>变形</translation>
    </message>
    <message>
        <source>Arc</source>
        <translation>拱形</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>波浪</translation>
    </message>
    <message>
        <source>A straight baseline</source>
        <translation>笔直的基线</translation>
    </message>
    <message>
        <source>Bend each line along a circular arc</source>
        <translation>使每行沿圆弧弯曲</translation>
    </message>
    <message>
        <source>Bend each line along one wave</source>
        <translation>使每行沿一道波浪弯曲</translation>
    </message>
    <message>
        <source>Amount:</source>
        <translation>程度：</translation>
    </message>
    <message>
        <source>Arc: the bend (100 % a half circle, negative bends the other way); wave: the height of the wave in percent of the font size</source>
        <translation>拱形：弯曲程度（100% 为半圆，负值向另一侧弯曲）；波浪：波高，以字号的百分比表示</translation>
    </message>
    <message>
        <source>Glow</source>
        <translation>外发光</translation>
    </message>
</context>
<context>
    <name>TTranslatePanel</name>
    <message>
        <source>Input english here to translate:</source>
        <translation>在此输入要翻译的英文：</translation>
    </message>
    <message>
        <source>GO</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>found %1</source>
        <translation>找到 %1 个</translation>
    </message>
    <message>
        <source>Did you mean %1?</source>
        <translation>您是不是要找 %1？</translation>
    </message>
    <message>
        <source>, </source>
        <translation>、</translation>
    </message>
</context>
<context>
    <name>TUserSettings</name>
    <message>
        <source>The settings file %1 is damaged; it is ignored and will be replaced.</source>
        <translation>设置文件 %1 已损坏，已忽略，将以新文件替换。</translation>
    </message>
    <message>
        <source>The settings file %1 is from a newer version of Glyphora; it is ignored and left as it is.</source>
        <translation>设置文件 %1 来自较新版本的 Glyphora，已忽略并保持原样。</translation>
    </message>
</context>
<context>
    <name>TfrmEpsPrint</name>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Save As EPS</source>
        <translation>另存为 EPS</translation>
    </message>
</context>
<context>
    <name>TfrmGlyphora</name>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>tips: You can press &quot;Ctrl-C&quot; to copy the symbols and use &quot;Ctrl-V&quot; to paste the symbols in image process sofwares like &quot;Photoshop&quot;, &quot;MS Paint&quot;</source>
        <translation>提示：按“Ctrl-C”复制符号，再在“Photoshop”、“画图”等图像处理软件中按“Ctrl-V”粘贴</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新建(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>打开(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save BMP</source>
        <translation>保存为 BMP</translation>
    </message>
    <message>
        <source>Save As Png</source>
        <translation>另存为 PNG</translation>
    </message>
    <message>
        <source>Save As EPS(outline)</source>
        <translation>另存为 EPS（轮廓）</translation>
    </message>
    <message>
        <source>Save &amp;As EPS</source>
        <translation>另存为 EPS(&amp;A)</translation>
    </message>
    <message>
        <source>Insert Text</source>
        <translation>插入文字</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>打印(&amp;P)</translation>
    </message>
    <message>
        <source>Save As EPS</source>
        <translation>另存为 EPS</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>Copy To ClipBoard</source>
        <translation>复制到剪贴板</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>Translation Panel</source>
        <translation>翻译面板</translation>
    </message>
    <message>
        <source>Symbol Library</source>
        <translation>符号库</translation>
    </message>
    <message>
        <source>Settings Panel</source>
        <translation>设置面板</translation>
    </message>
    <message>
        <source>Script &amp;Console</source>
        <translation>脚本控制台(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>撤销(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation>前景色</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>&amp;Effect</source>
        <translation>效果(&amp;E)</translation>
    </message>
    <message>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>模糊</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>杂色</translation>
    </message>
    <message>
        <source>Spray</source>
        <translation>喷溅</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <source>FastBar</source>
        <translation>快捷工具栏</translation>
    </message>
    <message>
        <source>Script Console</source>
        <translation>脚本控制台</translation>
    </message>
    <message>
        <source>Symbol %1</source>
        <translation>符号 %1</translation>
    </message>
    <message>
        <source>Symbols Library</source>
        <translation>符号库</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>翻译</translation>
    </message>
    <message>
        <source>Symbols From Our Website</source>
        <translation>网站符号</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Pronunciation &amp;&amp; Meaning </source>
        <translation>读音与释义</translation>
    </message>
    <message>
        <source>Translation %1</source>
        <translation>翻译 %1</translation>
    </message>
    <message>
        <source>The interpreter is not running.</source>
        <translation>解释器未运行。</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>最近打开</translation>
    </message>
    <message>
        <source>Taken off Open Recent because they are no longer there: %1</source>
        <translation>以下文件已不存在，已从“最近打开”中移除：%1</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Type Text</source>
        <translation>输入文字</translation>
    </message>
    <message>
        <source>The settings could not be written to %1.</source>
        <translation>无法将设置写入 %1。</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: the file is missing or cannot be read.</source>
        <translation>无法打开“%1”：文件不存在或无法读取。</translation>
    </message>
    <message>
        <source>Cannot use &quot;%1&quot; as a picture: %2</source>
        <translation>无法将“%1”用作图片：%2</translation>
    </message>
    <message>
        <source>Use as &amp;Texture</source>
        <translation>用作纹理(&amp;T)</translation>
    </message>
    <message>
        <source>Use as &amp;Background</source>
        <translation>用作背景(&amp;B)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Texture Picture</source>
        <translation>纹理图片</translation>
    </message>
    <message>
        <source>Background Picture</source>
        <translation>背景图片</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>文字：</translation>
    </message>
    <message>
        <source>Type your text</source>
        <translation>在此输入文字</translation>
    </message>
    <message>
        <source>Save As SVG</source>
        <translation>另存为 SVG</translation>
    </message>
    <message>
        <source>Save As PDF</source>
        <translation>另存为 PDF</translation>
    </message>
    <message>
        <source>Save As Png (transparent)</source>
        <translation>另存为 PNG（透明）</translation>
    </message>
    <message>
        <source>Save Outlines for Cutting…</source>
        <translation>保存切割轮廓…</translation>
    </message>
    <message>
        <source>Export 3D Model…</source>
        <translation>导出 3D 模型…</translation>
    </message>
    <message>
        <source>The preview&apos;s text: type, then press Enter or pause; Shift+Enter starts a new line</source>
        <translation>预览的文字：输入后按 Enter 或稍作停顿即可应用；Shift+Enter 换行</translation>
    </message>
    <message>
        <source>Save Look As Preset…</source>
        <translation>将外观存为预设…</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>斜体</translation>
    </message>
    <message>
        <source>All Fonts…</source>
        <translation>全部字体…</translation>
    </message>
    <message>
        <source>Presets Panel</source>
        <translation>预设面板</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>Preset %1</source>
        <translation>预设 %1</translation>
    </message>
    <message>
        <source>The preset &quot;%1&quot; cannot be applied: %2</source>
        <translation>无法应用预设“%1”：%2</translation>
    </message>
    <message>
        <source>Save Look As Preset</source>
        <translation>将外观存为预设</translation>
    </message>
    <message>
        <source>Name of the preset (the text is not part of it):</source>
        <translation>预设名称（不包括文字内容）：</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the name of a built-in preset; please choose another name.</source>
        <translation>“%1”是内置预设的名称，请另选一个名称。</translation>
    </message>
    <message>
        <source>A preset &quot;%1&quot; is already saved (%2). Replace it?</source>
        <translation>预设“%1”已经存在（%2）。要替换吗？</translation>
    </message>
    <message>
        <source>The preset &quot;%1&quot; cannot be saved: %2</source>
        <translation>无法保存预设“%1”：%2</translation>
    </message>
    <message>
        <source>The look is saved as the preset &quot;%1&quot;.</source>
        <translation>外观已存为预设“%1”。</translation>
    </message>
    <message>
        <source>Font %1</source>
        <translation>字体 %1</translation>
    </message>
</context>
<context>
    <name>TfrmSplash</name>
    <message>
        <source>Warning: this computer program is protected by copyright law and international treaties.
Unauthorised reproduction or distribution of this program, or of any part of it,
may result in severe civil and criminal penalties, and will be prosecuted
to the maximum extent possible under the law.
Pictures made with the program belong to their makers; the fonts keep their own licences.
See the manual (Help) for the licences of the data and fonts the program uses.</source>
        <translation>警告：本计算机程序受版权法和国际条约保护。
未经授权复制或分发本程序或其任何部分，
可能导致严重的民事和刑事处罚，
并将在法律允许的最大范围内受到追究。
用本程序制作的图片归制作者所有；各字体保留其自身的许可。
程序所用数据和字体的许可请参阅使用手册（帮助）。</translation>
    </message>
    <message>
        <source>About Glyphora</source>
        <translation>关于 Glyphora</translation>
    </message>
    <message>
        <source>Read latest news, info, tutorials 
on programs:</source>
        <translation>阅读程序的最新消息、
资讯和教程：</translation>
    </message>
    <message>
        <source>Click here to visit Website: %1</source>
        <translation>单击此处访问网站：%1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Links / Acknowledgements</source>
        <translation>链接 / 致谢</translation>
    </message>
</context>
<context>
    <name>TfrmTextInsert</name>
    <message>
        <source>Text Insert</source>
        <translation>插入文字</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Enter applies the text; Shift+Enter starts a new line</source>
        <translation>Enter 确认文字；Shift+Enter 换行</translation>
    </message>
</context>
</TS>
