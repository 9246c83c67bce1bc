<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="Game6_map_gaomian" tilewidth="40" tileheight="40" tilecount="48" columns="8">
 <image source="Game6_map_gaomian.png" width="320" height="240"/>
 <tile id="0">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="9">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="kind" value="wall"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="23">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="kind" value="hedge"/>
  </properties>
 </tile>
 <tile id="32">
  <properties>
   <property name="kind" value="palm"/>
  </properties>
 </tile>
 <tile id="33">
  <properties>
   <property name="kind" value="bush"/>
  </properties>
 </tile>
 <tile id="34">
  <properties>
   <property name="kind" value="rock"/>
  </properties>
 </tile>
 <tile id="35">
  <properties>
   <property name="kind" value="barrel"/>
  </properties>
 </tile>
 <tile id="36">
  <properties>
   <property name="kind" value="flower pot"/>
  </properties>
 </tile>
 <tile id="37">
  <properties>
   <property name="kind" value="sign post"/>
  </properties>
 </tile>
 <tile id="38">
  <properties>
   <property name="kind" value="umbrella"/>
  </properties>
 </tile>
 <tile id="39">
  <properties>
   <property name="kind" value="buoy"/>
  </properties>
 </tile>
 <tile id="40">
  <properties>
   <property name="kind" value="fence across"/>
  </properties>
 </tile>
 <tile id="41">
  <properties>
   <property name="kind" value="fence along"/>
  </properties>
 </tile>
 <tile id="42">
  <properties>
   <property name="kind" value="fence cross"/>
  </properties>
 </tile>
 <tile id="43">
  <properties>
   <property name="kind" value="fence post"/>
  </properties>
 </tile>
 <tile id="44">
  <properties>
   <property name="kind" value="bridge"/>
  </properties>
 </tile>
 <tile id="45">
  <properties>
   <property name="kind" value="lantern"/>
  </properties>
 </tile>
 <tile id="46">
  <properties>
   <property name="kind" value="coconuts"/>
  </properties>
 </tile>
 <tile id="47">
  <properties>
   <property name="kind" value="crate"/>
  </properties>
 </tile>
 <wangsets>
  <wangset name="Wall" type="corner" tile="15">
   <wangcolor name="Ground" color="#3eaaff" tile="0" probability="1"/>
   <wangcolor name="Wall" color="#ffe6a3" tile="15" probability="1"/>
   <wangtile tileid="0" wangid="0,1,0,1,0,1,0,1"/>
   <wangtile tileid="1" wangid="0,1,0,1,0,1,0,2"/>
   <wangtile tileid="2" wangid="0,2,0,1,0,1,0,1"/>
   <wangtile tileid="3" wangid="0,2,0,1,0,1,0,2"/>
   <wangtile tileid="4" wangid="0,1,0,2,0,1,0,1"/>
   <wangtile tileid="5" wangid="0,1,0,2,0,1,0,2"/>
   <wangtile tileid="6" wangid="0,2,0,2,0,1,0,1"/>
   <wangtile tileid="7" wangid="0,2,0,2,0,1,0,2"/>
   <wangtile tileid="8" wangid="0,1,0,1,0,2,0,1"/>
   <wangtile tileid="9" wangid="0,1,0,1,0,2,0,2"/>
   <wangtile tileid="10" wangid="0,2,0,1,0,2,0,1"/>
   <wangtile tileid="11" wangid="0,2,0,1,0,2,0,2"/>
   <wangtile tileid="12" wangid="0,1,0,2,0,2,0,1"/>
   <wangtile tileid="13" wangid="0,1,0,2,0,2,0,2"/>
   <wangtile tileid="14" wangid="0,2,0,2,0,2,0,1"/>
   <wangtile tileid="15" wangid="0,2,0,2,0,2,0,2"/>
  </wangset>
  <wangset name="Hedge" type="corner" tile="31">
   <wangcolor name="Ground" color="#3eaaff" tile="16" probability="1"/>
   <wangcolor name="Hedge" color="#ffe6a3" tile="31" probability="1"/>
   <wangtile tileid="16" wangid="0,1,0,1,0,1,0,1"/>
   <wangtile tileid="17" wangid="0,1,0,1,0,1,0,2"/>
   <wangtile tileid="18" wangid="0,2,0,1,0,1,0,1"/>
   <wangtile tileid="19" wangid="0,2,0,1,0,1,0,2"/>
   <wangtile tileid="20" wangid="0,1,0,2,0,1,0,1"/>
   <wangtile tileid="21" wangid="0,1,0,2,0,1,0,2"/>
   <wangtile tileid="22" wangid="0,2,0,2,0,1,0,1"/>
   <wangtile tileid="23" wangid="0,2,0,2,0,1,0,2"/>
   <wangtile tileid="24" wangid="0,1,0,1,0,2,0,1"/>
   <wangtile tileid="25" wangid="0,1,0,1,0,2,0,2"/>
   <wangtile tileid="26" wangid="0,2,0,1,0,2,0,1"/>
   <wangtile tileid="27" wangid="0,2,0,1,0,2,0,2"/>
   <wangtile tileid="28" wangid="0,1,0,2,0,2,0,1"/>
   <wangtile tileid="29" wangid="0,1,0,2,0,2,0,2"/>
   <wangtile tileid="30" wangid="0,2,0,2,0,2,0,1"/>
   <wangtile tileid="31" wangid="0,2,0,2,0,2,0,2"/>
  </wangset>
 </wangsets>
</tileset>
